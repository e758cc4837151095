// The FAQ's Markdown: decoding files in any Japanese encoding, reading
// entries, and writing them so that they read back the same.
#include "faq/faq_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.h"

namespace zelmo {
namespace {

using Entries = std::vector<FaqEntry>;

TEST(FaqDecodeBytes, EachJapaneseEncodingAndTheLenientFallBack) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  // The EUC-JP row needs the blank after 質問: in code page 932, BC C1 CC are three half-width
  // katakana and E4 begins a two-byte character, which 20 cannot complete. Only this makes the
  // earlier decoder refuse and lets EUC-JP have its turn.
  const Case cases[] = {
      {"UTF-8", "## 質問", "## 質問"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF## 質問", "## 質問"},
      // 質問 in code page 932 and in EUC-JP.
      {"code page 932", "## \x8E\xBF\x96\xE2", "## 質問"},
      {"EUC-JP", "## \xBC\xC1\xCC\xE4 \xA4\xA2", "## 質問 あ"},
      {"none of them",
       "a\xFF\xFE"
       "b",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_bytes(c.bytes), c.text) << c.what;
}

TEST(FaqParseMd, HeadingsCategoriesAndAnswers) {
  // CR LF, lone CR and LF are mixed on purpose, since one file may contain all three.
  const std::string text =
      "# FAQ（ゼルモ）\r\n"
      "<!-- comment -->\r\n"
      "## 最初の質問  \r\n"
      "\r\n"
      "  分類 ： 基本\r\n"
      "答えの一行目\r\n"
      "### 小見出しは答えの一部\r\n"
      "# 一つの # も答えの一部\r"
      "\r"
      "##\t二つ目\n"
      "category: Setup\n"
      "分類: これは答えの一行目ではなく二行目\n"
      "##見出しではない（空白がない）\n"
      "  \n"
      "## \n"
      "空の質問の答えは捨てられる\n"
      "## 三つ目\n"
      "\n"
      "答え   \n"
      "\n\n";
  const Entries got = parse_md(text);
  // The title and the comment are gone because they precede the first question. The empty "## "
  // still ends 二つ目 and takes its own answer with it. Below a category line, a second 分類 line is
  // plain answer text.
  const Entries want = {
      {"最初の質問", "基本", "答えの一行目\n### 小見出しは答えの一部\n# 一つの # も答えの一部"},
      {"二つ目", "Setup", "分類: これは答えの一行目ではなく二行目\n##見出しではない（空白がない）"},
      {"三つ目", "", "答え"},
  };
  EXPECT_EQ(got, want);
}

TEST(FaqParseMd, FirstLineIsTheOnlyOneLookedAtForACategory) {
  struct Case {
    const char* text;
    FaqEntry entry;
  };
  // In the third row the body uses up the only look for a category, so the later 分類 line stays in
  // the answer. The fourth has the word but no colon.
  const Case cases[] = {
      {"## q\nカテゴリ:x\n", {"q", "x", ""}},
      {"## q\nCATEGORY：  x y  \nbody", {"q", "x y", "body"}},
      {"## q\nbody\n分類: x", {"q", "", "body\n分類: x"}},
      {"## q\n分類 x\n", {"q", "", "分類 x"}},
  };
  for (const Case& c : cases) {
    // Stops the test here when the count is wrong, as got[0] would otherwise read past the end.
    const Entries got = parse_md(c.text);
    ASSERT_EQ(got.size(), 1u) << c.text;
    EXPECT_EQ(got[0], c.entry) << c.text;
  }
}

TEST(FaqToMd, ExactLayoutAndReadingBack) {
  const Entries entries = {
      {" 質問1 ", " 基本 ", "答え\n\n| 列 | 値 |\n|---|---|\n| a | 1 |"},
      {"質問2", "", ""},
      {"質問3", "", "- 一つ\n- 二つ"},
  };
  const std::string md = to_md(entries, "", "ゼルモ");
  EXPECT_EQ(md,
            "# FAQ（ゼルモ）\n\n"
            "<!-- 「## 」で始まる行が質問です。その次の「分類:」の行は任意。\n"
            "     回答の中で見出しを使うときは ### 以下にしてください。 -->\n\n"
            "## 質問1\n分類: 基本\n\n答え\n\n| 列 | 値 |\n|---|---|\n| a | 1 |\n\n"
            "## 質問2\n\n"
            "## 質問3\n\n- 一つ\n- 二つ\n");
  const Entries back = parse_md(md);
  // Not equal to the entries put in: the blanks around 質問1 and 基本 are lost in writing. The answer
  // returns unchanged, including the empty line before its table.
  const Entries want = {
      {"質問1", "基本", entries[0].answer}, {"質問2", "", ""}, {"質問3", "", "- 一つ\n- 二つ"}};
  EXPECT_EQ(back, want);
  EXPECT_EQ(to_md({}, "", "").substr(0, 6), "# FAQ\n");
  // Lengths are in bytes: 2 for "# ", 6 for 社内, 4 for " FAQ" and 1 for the line feed make 13.
  EXPECT_EQ(to_md({}, "社内 FAQ", "ゼルモ").substr(0, 13), "# 社内 FAQ\n");
}

// The FAQ every new installation starts with: enough useful questions, each
// in a category, with a table, a list and a picture that ships with it.
TEST(FaqSeed, ShippedFaqReadsAsAUsefulFaq) {
  const std::filesystem::path internal =
      std::filesystem::path(ZELMO_SOURCE_DIR) / "resources" / "internal";
  const std::optional<std::string> bytes = read_file(internal / path_from_utf8("初期FAQ.md"));
  ASSERT_TRUE(bytes);
  const Entries entries = parse_md(decode_bytes(*bytes));
  EXPECT_GE(entries.size(), 12u);
  // Gathered over all entries, so one table, one list and one picture anywhere are enough.
  bool table = false, list = false, picture = false;
  for (const FaqEntry& e : entries) {
    EXPECT_FALSE(e.category.empty()) << e.question;
    EXPECT_FALSE(e.answer.empty()) << e.question;
    table = table || e.answer.find("\n|---|") != std::string::npos;
    list = list || e.answer.find("\n- ") != std::string::npos;
    const std::size_t at = e.answer.find("](_internal/");
    if (at == std::string::npos) continue;
    picture = true;
    // The text searched for is 12 bytes long, so the path starts at `at` + 12 and ends before the
    // bracket. In "](_internal/images/a.png)" the bracket is at `at` + 24, which leaves 12 bytes,
    // "images/a.png". Only the first such picture of an answer is checked.
    const std::string source = e.answer.substr(at + 12, e.answer.find(')', at) - at - 12);
    EXPECT_TRUE(std::filesystem::is_regular_file(internal / path_from_utf8(source))) << source;
  }
  EXPECT_TRUE(table);
  EXPECT_TRUE(list);
  EXPECT_TRUE(picture);
}

}  // namespace
}  // namespace zelmo
