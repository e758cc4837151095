// The misread dictionary: how rows are read from the CSV in each encoding,
// where the dictionary lives and when it receives the shipped seed, and how
// the rows correct a text.
#include "ocr/ocr_fix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Order changes the result: on "abcd", applying "ab" first would give "Xcd" and "abc" could no
// longer match. Rows of equal length chain, so x becomes y and then z. In "aaaaa" two pairs are
// replaced and the odd last letter stays, giving "bba".
TEST(OcrFixText, LongestMisreadFirstThenFileOrder) {
  struct Case {
    const char* what;
    OcrFixes fixes;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"longer string first", {{"ab", "X"}, {"abc", "Y"}}, "abcd", "Yd"},
      {"same length in file order, each on the result before", {{"x", "y"}, {"y", "z"}}, "x", "z"},
      {"length in characters, not bytes", {{"ロ", "口"}, {"人ロ", "人口"}}, "人ロとロ", "人口と口"},
      {"every occurrence, left to right without overlaps", {{"aa", "b"}}, "aaaaa", "bba"},
      {"empty correction deletes", {{"~", ""}}, "見~積~書", "見積書"},
      {"no rows", {}, "デ一タ", "デ一タ"},
      {"spaces are part of the string", {{" ,", ","}}, "a , b", "a, b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ocr_fix_text(c.text, c.fixes), c.want) << c.what;
}

// Blanks are ignored when recognising a comment or the header, yet kept in the rows that are
// returned. The header is skipped when both columns match, so the same words in swapped order are
// an ordinary row. Line ends are unified before parsing, which is why they also change inside a
// quoted field.
TEST(OcrFixRows, CommentsHeaderAndEmptyFirstColumnArePassedOver) {
  struct Case {
    const char* what;
    const char* csv;
    OcrFixes want;
  };
  const Case cases[] = {
      {"plain rows in file order",
       "人ロ,人口\nデ一タ,データ\n",
       {{"人ロ", "人口"}, {"デ一タ", "データ"}}},
      {"comment rows, also indented", "# 説明,x\n  #ab,c\nab,c", {{"ab", "c"}}},
      {"header, also with blanks around", "誤読,正しい\n 誤読 , 正しい \na,b", {{"a", "b"}}},
      {"header words in other columns are a row", "正しい,誤読\n", {{"正しい", "誤読"}}},
      {"empty first column", ",x\n\n,\na,b", {{"a", "b"}}},
      {"one column deletes", "~\n", {{"~", ""}}},
      {"further columns ignored", "a,b,c,d\n", {{"a", "b"}}},
      {"fields exactly as written", " a , b \n", {{" a ", " b "}}},
      {"quoted comma and doubled quote", "\"a,b\",\"say \"\"x\"\"\"\n", {{"a,b", "say \"x\""}}},
      {"quoted field over lines, its line ends as LF",
       "\"a\r\nb\rc\",x\r\nd,e\r",
       {{"a\nb\nc", "x"}, {"d", "e"}}},
      {"CR LF and lone CR end rows", "a,b\r\nc,d\re,f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
      {"quote inside an unquoted field is kept", "a\"b,c\n", {{"a\"b", "c"}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ocr_fix_rows(c.csv), c.want) << c.what;
}

// A program folder of its own for each test. The member order matters: ctx is built from the path
// of here, so here must be declared first.
struct DictionaryFolder {
  TempDir here;
  AppContext ctx{here.path()};
  fs::path dictionary() const { return here / "ocr_fix.csv"; }
  // The seed in the resource folder.
  fs::path shipped_seed() const {
    // Asking for the path creates the folder, so a test can write the seed at once. A test that
    // never asks keeps an empty program folder.
    fs::create_directories(here / "_internal");
    return here.path() / "_internal" / path_from_utf8(OCR_FIX_SEED);
  }
};

// Decoding is all or nothing: in the last case the row "a,b" is readable by itself, but the
// undecodable bytes after it make the whole file give no rows.
TEST(OcrFixRead, EncodingsOfTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    OcrFixes want;
  };
  const Case cases[] = {
      {"UTF-8", "人ロ,人口\n", {{"人ロ", "人口"}}},
      {"UTF-8 with a byte order mark and header",
       "\xEF\xBB\xBF誤読,正しい\r\n人ロ,人口\r\n",
       {{"人ロ", "人口"}}},
      {"code page 932 with header and half-width kana",
       "\x8C\xEB\x93\xC7\x2C\x90\xB3\x82\xB5\x82\xA2\r\n"
       "\x90\x6C\x83\x8D\x2C\x90\x6C\x8C\xFB\r\n"
       "\xC3\xDE\xB0\xC0\x2C\x83\x66\x81\x5B\x83\x5E\r\n",
       {{"人ロ", "人口"}, {"ﾃﾞｰﾀ", "データ"}}},
      {"neither encoding", "a,b\n\x81\x20,c\n\xFF,d\n", {}},
  };
  for (const Case& c : cases) {
    DictionaryFolder f;
    // The dictionary exists before the read, so the seed plays no part here.
    write_bytes(f.dictionary(), c.bytes);
    EXPECT_EQ(ocr_fix_read(f.ctx, Settings{}), c.want) << c.what;
  }
}

// The first read copies the seed and then parses the copy, so it already returns the seed's rows.
// Comparing the raw bytes shows that the byte order mark and CR LF survive, which a copy of the
// decoded text would lose.
TEST(OcrFixRead, DefaultPlaceReceivesTheSeedOnce) {
  const std::string seed = "\xEF\xBB\xBF誤読,正しい\r\nデ一タ,データ\r\n";
  DictionaryFolder f;
  write_bytes(f.shipped_seed(), seed);
  EXPECT_EQ(ocr_fix_read(f.ctx, Settings{}), (OcrFixes{{"デ一タ", "データ"}}));
  EXPECT_EQ(read_bytes(f.dictionary()), seed);
  // The user's edits stay: the seed is copied only when there is no file.
  write_bytes(f.dictionary(), "ロ座,口座\n");
  EXPECT_EQ(ocr_fix_read(f.ctx, Settings{}), (OcrFixes{{"ロ座", "口座"}}));
  EXPECT_EQ(read_bytes(f.dictionary()), "ロ座,口座\n");
}

// Both places hold a seed with the same misread string, so the correction tells which one was
// copied.
TEST(OcrFixRead, SeedBesideTheProgramWinsOverTheShippedOne) {
  DictionaryFolder f;
  write_bytes(f.shipped_seed(), "a,shipped\n");
  write_bytes(f.here / OCR_FIX_SEED, "a,beside\n");
  EXPECT_EQ(ocr_fix_read(f.ctx, Settings{}), (OcrFixes{{"a", "beside"}}));
}

TEST(OcrFixRead, NoSeedAnywhereMeansNoRows) {
  DictionaryFolder f;
  EXPECT_EQ(ocr_fix_read(f.ctx, Settings{}), OcrFixes{});
  // The folder must stay empty: a missing seed must not leave an empty dictionary behind, because
  // its presence would keep a later seed from being copied.
  EXPECT_EQ(names_in(f.here.path()), std::set<std::string>{});
}

// A seed is available throughout, so the missing named file really tests that it is not used.
// Neither the named place nor the default one may be created.
TEST(OcrFixRead, DictionaryNamedInTheSettings) {
  DictionaryFolder f;
  TempDir elsewhere;
  write_bytes(f.shipped_seed(), "a,seed\n");
  Settings cfg;
  // A named place that does not exist never receives the seed.
  cfg.ocr_fix = "\"" + path_to_utf8(elsewhere / "mine.csv") + "\"";
  EXPECT_EQ(ocr_fix_path(f.ctx, cfg), elsewhere / "mine.csv");
  EXPECT_EQ(ocr_fix_read(f.ctx, cfg), OcrFixes{});
  EXPECT_FALSE(fs::exists(elsewhere / "mine.csv"));
  EXPECT_FALSE(fs::exists(f.dictionary()));
  write_bytes(elsewhere / "mine.csv", "b,mine\n");
  // The same settings now give rows, since the file is looked up again on each read.
  EXPECT_EQ(ocr_fix_read(f.ctx, cfg), (OcrFixes{{"b", "mine"}}));
  // A folder in the dictionary's place has no rows.
  cfg.ocr_fix = path_to_utf8(elsewhere.path());
  EXPECT_EQ(ocr_fix_read(f.ctx, cfg), OcrFixes{});
}

// Runs the real seed from the source tree through the normal copy and read, so an edit to that
// file can fail this test.
TEST(OcrFixRead, ShippedSeedCorrectsCommonMisreads) {
  DictionaryFolder f;
  std::optional<std::string> seed = read_file(
      path_from_utf8(ZELMO_SOURCE_DIR "/resources/internal/") / path_from_utf8(OCR_FIX_SEED));
  // Stops here if the file is missing, since the next step dereferences it.
  ASSERT_TRUE(seed);
  write_bytes(f.shipped_seed(), *seed);
  const OcrFixes fixes = ocr_fix_read(f.ctx, Settings{});
  for (const OcrFix& fix : fixes) {
    // A row with this misread string would mean that the header was taken for data.
    EXPECT_NE(fix.misread, "誤読");
    // Such a row would change nothing.
    EXPECT_NE(fix.misread, fix.correct);
  }
  EXPECT_EQ(ocr_fix_text("入カしたデ一タをメ一ルで送り、ロ座の工ラーをチエックする", fixes),
            "入力したデータをメールで送り、口座のエラーをチェックする");
  // Correct text stays as it is.
  const std::string correct = "工事の入口で一覧と人口のデータを確認";
  EXPECT_EQ(ocr_fix_text(correct, fixes), correct);
}

}  // namespace
}  // namespace zelmo
