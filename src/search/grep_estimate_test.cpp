/*
 * Runs the estimate on small folder trees and compares its file count, seconds and kinds with
 * fixed answers. The fixture supplies the context and the root folder, and its two helpers shorten
 * creating files and asking for an estimate. One test replaces the built-in speeds with a learned
 * one; the others that expect a time rely on the built-in values, so changing those changes the
 * numbers here.
 */
#include "search/grep_estimate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "search/grep_exts.h"
#include "search/search_folder_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
using testing::TempDir;
using testing::write_bytes;

class GrepEstimateTest : public SearchFolderTest {
 protected:
  // The content is a mere "x", even for workbooks and images, because the estimate goes by path
  // and never opens the files.
  void put(const std::string& rel) const { SearchFolderTest::put(rel, "x"); }

  json estimate(bool recursive, const List& exts, bool hidden, const List& images) const {
    return grep_estimate(ctx(), Settings{}, root_text(), recursive, exts, hidden, images);
  }
};

// Both workbook extensions fall under one kind, and the image counts as new because no recognition
// of it is cached. The whole answer is compared, including the order of the kinds.
TEST_F(GrepEstimateTest, CountsFilesByKindWithTheBuiltInSeconds) {
  for (int i = 0; i < 100; ++i) put("t/" + std::to_string(i) + ".txt");
  put("a.xlsx");
  put("b.xlsm");
  put("scan.png");
  const json r = estimate(true, GREP_EXTS_DEFAULT, false, GREP_IMAGE_DEFAULT);
  const json want = {{"ok", true},
                     {"files", 103},
                     {"seconds", 5.8},
                     {"kinds",
                      {{{"kind", "text"}, {"label", "テキスト"}, {"n", 100}},
                       {{"kind", "book"}, {"label", "Excel"}, {"n", 2}},
                       {{"kind", "img_new"}, {"label", "画像（初めて読む）"}, {"n", 1}}}}};
  EXPECT_EQ(r, want);
}

TEST_F(GrepEstimateTest, ListsAsTheSearchDoesAndCountsSharedExtensionsAsImages) {
  put("a.txt");
  put("doc.pdf");
  put("pic.png");
  put(".hidden/b.txt");
  put("node_modules/c.txt");
  put("sub/d.txt");
  put("~$e.txt");
  struct Case {
    bool recursive;
    bool hidden;
    List exts;
    List images;
    json files;
    json seconds;
    List kinds;
  };
  // The first case finds a.txt, doc.pdf and sub/d.txt. Asking for hidden files adds .hidden/b.txt,
  // but node_modules and the "~$" file stay out. Without recursion two remain. In the fourth case
  // pic.png is in both lists, yet it counts once, as an image.
  const Case cases[] = {
      {true, false, GREP_EXTS_DEFAULT, {}, 3, 0.4, {"text", "pdf"}},
      {true, true, GREP_EXTS_DEFAULT, {}, 4, 0.4, {"text", "pdf"}},
      {false, false, GREP_EXTS_DEFAULT, {}, 2, 0.4, {"text", "pdf"}},
      {false, false, {".txt", ".png"}, {".png"}, 2, 4.0, {"text", "img_new"}},
      {true, false, {".md"}, {}, 0, 0.0, {}},
  };
  for (const Case& c : cases) {
    const json r = estimate(c.recursive, c.exts, c.hidden, c.images);
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["files"], c.files);
    EXPECT_EQ(r["seconds"], c.seconds);
    List kinds;
    for (const json& k : r["kinds"]) kinds.push_back(k["kind"]);
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(GrepEstimateTest, UsesTheLearnedSecondsAndRoundsToOneDecimal) {
  for (int i = 0; i < 7; ++i) put(std::to_string(i) + ".txt");
  // Must be written before the estimate, which loads the speeds from the application's folder at
  // each call.
  write_bytes(tmp_ / "app" / "zelmo_grep_speed.json", "{\"text\": 0.0123}");
  const json r = estimate(true, GREP_EXTS_DEFAULT, false, {});
  EXPECT_EQ(r["seconds"], 0.1);  // 7 × 0.0123 = 0.0861
}

// The refusal is an ordinary answer with ok false rather than an exception, and its message
// repeats the folder.
TEST_F(GrepEstimateTest, RefusesAFolderThatDoesNotExist) {
  const std::string missing = path_to_utf8(tmp_ / "missing");
  const json r = grep_estimate(ctx(), Settings{}, missing, true, GREP_EXTS_DEFAULT, false, {});
  EXPECT_EQ(r, (json{{"ok", false}, {"message", "フォルダが見つかりません: " + missing}}));
}

// Needs no fixture, since the answer depends on neither folder nor settings.
TEST(GrepEstimateNames, AnswersNothingToReadAtOnce) {
  EXPECT_EQ(grep_estimate_names(),
            (json{{"ok", true}, {"files", 0}, {"seconds", 0}, {"kinds", json::array()}}));
}

}  // namespace
}  // namespace zelmo
