/*
 * Runs whole searches over small folder trees and checks the answers: record fields, match
 * columns, limits, decoding, skipped entries, refusals and cancelling. A test writes its files
 * with put, then calls the fixture's search, which fills a request, lets the test adjust it and
 * returns the JSON answer; rels and skipped pull the lists out of that answer. The progress record
 * and the cancel flag are shared by the whole program, so some tests look at what the latest
 * search left there, and one sets the flag from a second thread while the search runs.
 */
#include "search/grep_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "search/grep_progress.h"
#include "search/grep_speed.h"
#include "search/search_folder_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
using testing::TempDir;
using testing::write_bytes;

// Relative paths in the answer use the separator of the platform, so expectations written with "/"
// pass through here. On Windows the separator is a wide character, hence the cast.
std::string native(std::string rel) {
  for (char& c : rel)
    if (c == '/') c = static_cast<char>(fs::path::preferred_separator);
  return rel;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Code points of valid UTF-8 text.
std::size_t chars(std::string_view s) {
  std::size_t n = 0;
  // Every byte except a continuation byte (10xxxxxx) starts a character, so "あ", three bytes long,
  // adds 1.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

class GrepFolderTest : public SearchFolderTest {
 protected:
  // `tweak` runs after the folder and the pattern are set, so a test can replace those too.
  // Whatever it leaves alone keeps the default of GrepRequest: recursive, ignoring case, built-in
  // extensions, no images.
  json search(const std::string& pattern,
              const std::function<void(GrepRequest&)>& tweak = nullptr) const {
    GrepRequest r;
    r.folder = root_text();
    r.pattern = pattern;
    if (tweak) tweak(r);
    return grep_folder(ctx(), Settings{}, r);
  }

  // Gives one entry per hit in the order of the answer, so a file with two matching lines appears
  // twice. A refusal has no hits field, and at() then throws.
  static List rels(const json& answer) {
    List out;
    for (const json& h : answer.at("hits")) out.push_back(h.at("rel").get<std::string>());
    return out;
  }

  static List skipped(const json& answer) { return answer.at("skipped").get<List>(); }
};

TEST_F(GrepFolderTest, AnswersTheResultRecordFieldsInOrder) {
  put("sub/a.txt", "one\nthe needle here\n");
  const json r = search("needle");
  List keys;
  for (const auto& [k, v] : r.items()) keys.push_back(k);
  EXPECT_EQ(keys, (List{"ok", "folder", "hits", "files", "matched_files", "skipped", "truncated",
                        "cancelled", "exts", "ocr_new"}));
  EXPECT_EQ(r["folder"], path_to_utf8(fs::absolute(root()).lexically_normal()));
  ASSERT_EQ(r["hits"].size(), 1u);
  // The match is on the second line, with "the " before it: four characters, then six for the
  // word, hence columns 4 to 10 with the end exclusive.
  const json want = {{"path", path_to_utf8(root() / "sub" / "a.txt")},
                     {"name", "a.txt"},
                     {"rel", native("sub/a.txt")},
                     {"line", 2},
                     {"cols", {{4, 10}}},
                     {"text", "the needle here"}};
  EXPECT_EQ(r["hits"][0], want);
  EXPECT_EQ(r["files"], 1);
  EXPECT_EQ(r["matched_files"], 1);
  EXPECT_EQ(r["skipped"], json::array());
  EXPECT_EQ(r["truncated"], false);
  EXPECT_EQ(r["cancelled"], false);
  json exts = json::array();
  // The list is spelled out here instead of being taken from the constant, so a change to the
  // built-in extensions makes this test fail. No image extension is in it, because the request
  // names none.
  for (const char* e :
       {".txt", ".md",   ".markdown", ".csv",  ".tsv",  ".log",  ".ini", ".cfg", ".conf", ".json",
        ".xml", ".yaml", ".yml",      ".html", ".htm",  ".css",  ".js",  ".ts",  ".py",   ".pyw",
        ".bat", ".cmd",  ".ps1",      ".vbs",  ".bas",  ".cls",  ".frm", ".sql", ".java", ".c",
        ".h",   ".cpp",  ".cs",       ".sh",   ".xlsx", ".xlsm", ".pdf"})
    exts.push_back(e);
  EXPECT_EQ(r["exts"], exts);
  EXPECT_EQ(r["ocr_new"], 0);
}

TEST_F(GrepFolderTest, ColumnsOfEveryNonEmptyMatchInUtf16Units) {
  struct Case {
    std::string line;
    std::string pattern;
    bool regex;
    json cols;  // null: no hit
  };
  json fifty = json::array();
  // The line made for this case holds 60 matches, but a hit keeps the columns of the first 50
  // only: 0 to 2, 2 to 4 and so on up to 98 to 100.
  for (int i = 0; i < 50; ++i) fifty.push_back({2 * i, 2 * i + 2});
  // The emoji is one character of four bytes but two UTF-16 units, so the "abc" after it starts at
  // column 2. In the last case ignoring case pairs full-width capitals with full-width small
  // letters, yet the half-width "abc" on the same line is no match.
  const Case cases[] = {
      {"abc", "x*", true, nullptr},  // only empty matches
      {"ab ab", "ab", false, {{0, 2}, {3, 5}}},
      {repeat("ab", 60), "ab", false, fifty},
      {"\xF0\x9F\x98\x80"
       "abc",
       "abc",
       false,
       {{2, 5}}},
      {"a.c abc", "a.c", false, {{0, 3}}},  // literal text stands for itself
      {"a.c abc", "a.c", true, {{0, 3}, {4, 7}}},
      {"ＡＢＣ abc", "ａｂｃ", false, {{0, 3}}},  // full-width letters pair up
  };
  for (const Case& c : cases) {
    // Each round overwrites the same file, so every search sees exactly one line.
    put("a.txt", c.line + "\n");
    const json r = search(c.pattern, [&](GrepRequest& q) { q.regex = c.regex; });
    SCOPED_TRACE(c.line + " / " + c.pattern);
    // A line with nothing but empty matches gives no hit, and its file does not count as matched.
    if (c.cols.is_null()) {
      EXPECT_TRUE(r["hits"].empty());
      EXPECT_EQ(r["matched_files"], 0);
      continue;
    }
    ASSERT_EQ(r["hits"].size(), 1u);
    EXPECT_EQ(r["hits"][0]["cols"], c.cols);
    EXPECT_EQ(r["hits"][0]["text"], c.line);
  }
}

TEST_F(GrepFolderTest, LongLineIsCutAfterItsColumnsAreTaken) {
  // 1200 characters of three bytes each, with the pattern twice past the cut.
  std::string line = repeat("あ", 5) + "XY" + repeat("あ", 1093) + "XY" + repeat("あ", 98);
  ASSERT_EQ(chars(line), 1200u);
  put("long.txt", line);
  const json r = search("xy");
  ASSERT_EQ(r["hits"].size(), 1u);
  // The first XY follows 5 characters. The second starts at 5 + 2 + 1093 = 1100, beyond the cut at
  // 1000 characters, and is still reported, so a column may point past the end of the text.
  EXPECT_EQ(r["hits"][0]["cols"], (json{{5, 7}, {1100, 1102}}));
  const std::string text = r["hits"][0]["text"];
  EXPECT_EQ(chars(text), 1000u);
  // The cut counts characters and not bytes, so it cannot split a three-byte character and the
  // text stays a true prefix of the line.
  EXPECT_EQ(text, line.substr(0, text.size()));
}

TEST_F(GrepFolderTest, HitLimitEndsTheSearchWithExactlyThatManyHits) {
  put("a.txt", "hit\nhit\n");
  put("b.txt", "hit\nhit\nhit\n");
  put("c.txt", std::string("\0\0\0hit", 6));  // would be a skipped entry if it were read
  // Two hits come from a.txt and the third from the first line of b.txt, where the search stops.
  const json r = search("hit", [](GrepRequest& q) { q.max_hits = 3; });
  EXPECT_EQ(r["truncated"], true);
  EXPECT_EQ(rels(r), (List{"a.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(r["files"], 2);
  EXPECT_EQ(r["matched_files"], 2);
  EXPECT_EQ(r["skipped"], json::array());
  const GrepProgress p = grep_progress_copy();
  EXPECT_FALSE(p.running);
  // The total covers the full list of files, while `done` stops at the two that were opened.
  EXPECT_EQ(p.done, 2);
  EXPECT_EQ(p.total, 3);

  // A limit reached by the last hit of the last file is still the limit.
  const json exact = search("hit", [](GrepRequest& q) { q.max_hits = 5; });
  EXPECT_EQ(exact["truncated"], true);
  EXPECT_EQ(exact["hits"].size(), 5u);
  // Five hits exist, so a limit of 6 is never reached. The search goes on to c.txt, which now
  // appears as skipped.
  const json under = search("hit", [](GrepRequest& q) { q.max_hits = 6; });
  EXPECT_EQ(under["truncated"], false);
  EXPECT_EQ(under["hits"].size(), 5u);
  EXPECT_EQ(skipped(under), List{"c.txt（テキストとして読めない）"});
}

TEST_F(GrepFolderTest, FoldersEnteredAndFilesReadByTheirNames) {
  // The names cover four rules. .git, .svn, node_modules and __pycache__ are not entered even when
  // hidden folders are shown; .cache is entered only then; a file starting with a dot is read
  // either way; and a name starting with "~$" is not read.
  for (const char* f : {".git/x.txt", "node_modules/x.txt", ".svn/x.txt", "__pycache__/x.txt",
                        ".cache/x.txt", ".env.txt", "sub/x.txt", "x.txt", "~$x.txt"})
    put(f, "needle");
  struct Case {
    bool recursive;
    bool hidden;
    List want;
  };
  // The files of a folder come before those of its subfolders, so x.txt precedes the one in
  // .cache. Showing hidden folders does not override a search that is not recursive.
  const Case cases[] = {
      {true, false, {".env.txt", "x.txt", native("sub/x.txt")}},
      {true, true, {".env.txt", "x.txt", native(".cache/x.txt"), native("sub/x.txt")}},
      {false, true, {".env.txt", "x.txt"}},
  };
  for (const Case& c : cases) {
    const json r = search("needle", [&](GrepRequest& q) {
      q.recursive = c.recursive;
      q.show_hidden = c.hidden;
    });
    EXPECT_EQ(rels(r), c.want) << "recursive " << c.recursive << " hidden " << c.hidden;
    // Every file that is read contains the pattern, so the number of files equals the number of
    // hits. This catches a file that was opened without being expected.
    EXPECT_EQ(r["files"], c.want.size());
  }
}

TEST_F(GrepFolderTest, NameModeMatchesNamesOfFilesAndFolders) {
  put(".git/config", "");
  put("~$book.xlsx", "needle");
  put("~$notes.txt", "needle");
  put("docs/readme.md", "");
  put("docs/git-notes.bin", "");
  put("node_modules/git.js", "");
  const auto names = [&](bool recursive, const std::string& pattern) {
    return search(pattern, [&](GrepRequest& q) {
      q.name_only = true;
      q.recursive = recursive;
    });
  };
  // Content mode never reads Excel's owner files; name mode finds them.
  EXPECT_TRUE(search("needle")["hits"].empty());
  const json owner = names(true, "~$");
  EXPECT_EQ(rels(owner), (List{"~$book.xlsx", "~$notes.txt"}));

  // A search that is not recursive lists the folders of the top level as entries, including .git
  // and node_modules, which a recursive one leaves out.
  const json flat = names(false, "git");
  EXPECT_EQ(rels(flat), List{".git"});
  EXPECT_EQ(flat["hits"][0]["isdir"], true);
  // A name has no line, so 0 stands there. The columns refer to the name: "git" follows the dot,
  // giving 1 to 4.
  EXPECT_EQ(flat["hits"][0]["line"], 0);
  EXPECT_EQ(flat["hits"][0]["cols"], (json{{1, 4}}));
  EXPECT_EQ(flat["files"], 5);  // .git, docs, node_modules and the two owner files

  // Neither .git nor anything below it or node_modules is found now, and these entries are missing
  // from the count of files as well.
  const json deep = names(true, "git");
  EXPECT_EQ(rels(deep), List{native("docs/git-notes.bin")});
  EXPECT_EQ(deep["hits"][0]["isdir"], false);
  EXPECT_EQ(deep["files"], 5);  // docs, the two owner files, readme.md, git-notes.bin
  List keys;
  for (const auto& [k, v] : deep.items()) keys.push_back(k);
  // The record of name mode ends at `exts`; there is no ocr_new.
  EXPECT_EQ(keys, (List{"ok", "folder", "hits", "files", "matched_files", "skipped", "truncated",
                        "cancelled", "exts"}));
  EXPECT_EQ(deep["exts"], json::array({"（名前）"}));
  EXPECT_EQ(deep["skipped"], json::array());

  // Four names contain an "o": docs, the two owner files and git-notes.bin. A limit of 2 therefore
  // has to cut the search short.
  const json limited = search("o", [](GrepRequest& q) {
    q.name_only = true;
    q.max_hits = 2;
  });
  EXPECT_EQ(limited["truncated"], true);
  EXPECT_EQ(limited["hits"].size(), 2u);
}

TEST_F(GrepFolderTest, NameModeLeavesTheProgressRecordAlone) {
  put("a.txt", "needle");
  // A content search goes first so that the record holds values which the name search could
  // disturb.
  search("needle");
  const GrepProgress before = grep_progress_copy();
  search("a", [](GrepRequest& q) { q.name_only = true; });
  const GrepProgress after = grep_progress_copy();
  EXPECT_EQ(after.t0, before.t0);
  EXPECT_EQ(after.total, before.total);
}

TEST_F(GrepFolderTest, FileOfExactlyTheSizeLimitIsRead) {
  const std::int64_t limit = 1024 * 1024;
  // The filler is six bytes short of the limit, and "needle" fills it exactly: 1048570 + 6 =
  // 1048576. The other files are one byte longer.
  std::string body(static_cast<std::size_t>(limit) - 6, 'a');
  body += "needle";
  put("exact.txt", body);
  put("over.txt", body + "!");
  put("over.xlsx", body + "!");
  put("over.pdf", body + "!");
  const json r = search("needle", [&](GrepRequest& q) { q.max_bytes = limit; });
  EXPECT_EQ(rels(r), List{"exact.txt"});
  EXPECT_EQ(r["files"], 1);
  // The workbook and the PDF hold plain text that their readers would reject. Being reported as
  // too large shows that the size is checked before a reader gets to open them.
  EXPECT_EQ(skipped(r),
            (List{"over.pdf（大きすぎる）", "over.txt（大きすぎる）", "over.xlsx（大きすぎる）"}));
}

TEST_F(GrepFolderTest, TextFilesAreDecodedAndSplitIntoNumberedLines) {
  put("bom.txt",
      "\xEF\xBB\xBF"
      "needle\r\nx\rneedle\n");
  put("empty.txt", "");
  put("sjis.txt", "\x8C\x9F\x8D\xF5 needle");  // 検索 in Shift_JIS
  // UTF-16 little endian without a byte order mark. The length is passed because the literal
  // contains NUL bytes, at which a plain C string would end.
  put("u16.txt", std::string("n\0e\0e\0d\0l\0e\0", 12));
  put("bin.txt", std::string("\x01\x02\0\0needle", 10));
  const json r = search("needle");
  EXPECT_EQ(rels(r), (List{"bom.txt", "bom.txt", "sjis.txt", "u16.txt"}));
  EXPECT_EQ(r["hits"][0]["line"], 1);
  EXPECT_EQ(r["hits"][1]["line"], 3);
  EXPECT_EQ(r["hits"][2]["text"], "検索 needle");
  // The columns refer to the decoded text: two characters and a space come before the match,
  // although the file spends four bytes on 検索.
  EXPECT_EQ(r["hits"][2]["cols"], (json{{3, 9}}));
  EXPECT_EQ(r["files"], 4);  // the empty file counts as read
  EXPECT_EQ(r["matched_files"], 3);
  EXPECT_EQ(skipped(r), List{"bin.txt（テキストとして読めない）"});
}

TEST_F(GrepFolderTest, UnreadableWorkbooksAndPdfFilesAreSkippedWithTheirReason) {
  put("a.xlsx", "not a zip package");
  put("b.pdf", "not a pdf document");
  put("c.txt", "needle");
  const json r = search("needle");
  EXPECT_EQ(rels(r), List{"c.txt"});
  // A file that its reader rejects is listed as skipped and is not counted among the files.
  EXPECT_EQ(r["files"], 1);
  const List s = skipped(r);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(s[0].starts_with("a.xlsx（Excel として読めない: ")) << s[0];
  EXPECT_TRUE(s[1].starts_with("b.pdf（PDF として読めない: ")) << s[1];
  for (const std::string& e : s) {
    EXPECT_TRUE(e.ends_with("）")) << e;
    // The reason ends with detail that varies, so only the start and the closing bracket are
    // fixed. An entry must stay on a single line.
    EXPECT_EQ(e.find('\n'), std::string::npos) << e;
  }
}

TEST_F(GrepFolderTest, ImageExtensionsAlsoInTheContentListAreReadAsText) {
  put("pic.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR");
  put("note.png", "needle as text");
  put("photo.jpg", "");
  const json r = search("needle", [](GrepRequest& q) {
    // .png is in both lists and the content list wins: note.png is read as text and its hit
    // carries no `ocr` field. The answer names the extension once.
    q.exts = {".txt", ".png"};
    q.img_exts = {".png", ".jpg"};
  });
  EXPECT_EQ(rels(r), List{"note.png"});
  EXPECT_FALSE(r["hits"][0].contains("ocr"));
  EXPECT_EQ(r["exts"], (json{".txt", ".png", ".jpg"}));
  List s = skipped(r);
  ASSERT_FALSE(s.empty());
  // This request leaves `ocr` at its default, so what becomes of photo.jpg depends on the
  // recognition at hand. Only the last entry, that of the unreadable text file, is fixed here.
  EXPECT_EQ(s.back(), "pic.png（テキストとして読めない）");
}

TEST_F(GrepFolderTest, RefusesMissingFoldersEmptyPatternsAndBadExpressions) {
  put("a.txt", "needle");
  struct Case {
    std::string folder;  // "" : the test's root
    std::string pattern;
    bool regex;
    std::string message;  // the start of the message
  };
  const std::string missing = path_to_utf8(tmp_ / "missing");
  const std::string file = path_to_utf8(root() / "a.txt");
  // A file given as the folder is refused like a missing one. Blanks and quotes around a path are
  // removed before the check, so the message shows the bare path.
  const Case cases[] = {
      {missing, "needle", false, "フォルダが見つかりません: " + missing},
      {file, "needle", false, "フォルダが見つかりません: " + file},
      {" \"" + missing + "\" ", "needle", false, "フォルダが見つかりません: " + missing},
      {"", "", false, "探す文字が空です"},
      {"", "(", true, "正規表現の書き方が正しくありません: "},
      {"", "a[", true, "正規表現の書き方が正しくありません: "},
  };
  for (const Case& c : cases) {
    const json r = search(c.pattern, [&](GrepRequest& q) {
      if (!c.folder.empty()) q.folder = c.folder;
      q.regex = c.regex;
    });
    EXPECT_EQ(r["ok"], false) << c.message;
    const std::string m = r.value("message", "");
    EXPECT_TRUE(m.starts_with(c.message)) << m;
    // A refusal consists of `ok` and `message` alone, with none of the result fields.
    EXPECT_EQ(r.size(), 2u) << r.dump();
  }
  // An expression's fault is described, not left blank.
  const json bad = search("(", [](GrepRequest& q) { q.regex = true; });
  EXPECT_GT(bad["message"].get<std::string>().size(),
            std::string("正規表現の書き方が正しくありません: ").size());
}

TEST_F(GrepFolderTest, CancelBeforeTheStartIsForgotten) {
  put("a.txt", "needle");
  // The search clears the flag when it begins, so a request left over from earlier does not stop
  // it.
  GREP_CANCEL.store(true);
  const json r = search("needle");
  EXPECT_EQ(r["cancelled"], false);
  EXPECT_EQ(rels(r), List{"a.txt"});
}

TEST_F(GrepFolderTest, CancelDuringTheSearchKeepsTheHitsSoFarAndLearnsTheSpeed) {
  constexpr int FILES = 3000;
  // Many files keep the search busy long enough for the other thread to act before the last one is
  // read.
  for (int i = 0; i < FILES; ++i) put("f" + std::to_string(10000 + i) + ".txt", "needle\n");
  const fs::path speed = grep_speed_path(ctx());
  ASSERT_FALSE(fs::exists(speed));
  // Resets the count of finished files. Otherwise the thread could take the figures of an earlier
  // search for those of this one.
  grep_progress_start(0, 0);  // a record from before this search
  grep_progress_stop();
  // The cancel lands once the search has finished a file, as a press of the
  // button during the search would.
  std::atomic<bool> stop{false};
  std::thread canceller([&] {
    while (!stop.load()) {
      const GrepProgress p = grep_progress_copy();
      // Both conditions matter: a flag set before the search has begun would be cleared at its
      // start, and waiting for one finished file guarantees at least one hit.
      if (p.running && p.done >= 1) {
        GREP_CANCEL.store(true);
        return;
      }
      std::this_thread::yield();
    }
  });
  const json r = search("needle");
  // Ends the loop if the search finished without the thread ever seeing its condition; otherwise
  // join would wait forever.
  stop.store(true);
  canceller.join();
  EXPECT_EQ(r["cancelled"], true);
  EXPECT_EQ(r["truncated"], false);
  const std::size_t hits = r["hits"].size();
  EXPECT_GE(hits, 1u);
  EXPECT_LT(hits, static_cast<std::size_t>(FILES));
  // Each file has exactly one matching line, so hits, files read and finished files must all agree
  // wherever the cancel lands.
  EXPECT_EQ(r["files"], hits);
  EXPECT_EQ(grep_progress_copy().done, static_cast<std::int64_t>(hits));
  EXPECT_FALSE(grep_progress_copy().running);
  EXPECT_TRUE(fs::exists(speed));
  // The text kind was blended with what this search measured.
  EXPECT_NE(grep_speed_load(speed)[0], GREP_SPEED_DEFAULT[0]);
}

TEST_F(GrepFolderTest, ProgressCountsEveryFileOfTheList) {
  put("a.txt", "needle");
  put("b.txt", std::string("\0\0", 2));
  put("c.xlsx", "broken");
  const json r = search("needle");
  const GrepProgress p = grep_progress_copy();
  EXPECT_TRUE(p.started);
  EXPECT_FALSE(p.running);
  EXPECT_EQ(p.total, 3);
  EXPECT_EQ(p.done, 3);
  const GrepSpeed table = GREP_SPEED_DEFAULT;
  // Index 0 is the speed of the text kind and index 1 that of workbooks: two .txt files and one
  // .xlsx. The defaults apply because this folder has no learnt speeds yet.
  EXPECT_DOUBLE_EQ(p.est_total, 2 * table[0] + table[1]);
  // Files that could not be read add their share too, so the estimate reaches its end although
  // only a.txt was searched.
  EXPECT_DOUBLE_EQ(p.est_done, p.est_total);
}

}  // namespace
}  // namespace zelmo
