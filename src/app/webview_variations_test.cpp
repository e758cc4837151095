// Clearing the web view's field trials: only the named files and the
// "variations" members of Local State go; everything else stays as it was.
#include "app/webview_variations.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// A temporary program folder with the paths the tests need. The paths are only computed, so each
// test creates the folders it wants. Members initialise in declaration order: ctx and storage need
// dir, and eb needs storage. log() answers "" while no log file exists.
struct Storage {
  TempDir dir;
  AppContext ctx{dir.path()};
  fs::path storage = dir / "WebView2";
  fs::path eb = storage / "EBWebView";
  std::string log() const {
    auto p = dir / "zelmo_app.log";
    return fs::exists(p) ? read_bytes(p) : std::string();
  }
};

TEST(ClearWebviewVariations, RemovesTrialFilesAndMembersOnly) {
  Storage s;
  fs::create_directories(s.eb / "Default" / "Local Storage");
  write_bytes(s.eb / "Variations", "x");
  write_bytes(s.eb / "VariationsSafeSeedV2", "x");
  write_bytes(s.eb / "Default" / "Local Storage" / "leveldb", "tabs");
  // Two top-level members match the prefix. The "variations" inside user_experience_metrics is
  // nested, so it must survive and stay out of the count.
  write_bytes(s.eb / "Local State",
              R"({"browser":{"x":1},"variations_seed":"s","variations_country":"jp",)"
              R"("名前":"ゼルモ","user_experience_metrics":{"variations":1}})");
  clear_webview_variations(s.ctx, s.storage);

  EXPECT_FALSE(fs::exists(s.eb / "Variations"));
  EXPECT_FALSE(fs::exists(s.eb / "VariationsSafeSeedV2"));
  EXPECT_EQ(read_bytes(s.eb / "Default" / "Local Storage" / "leveldb"), "tabs");
  // Comparing bytes also checks that the remaining members keep their order and that the Japanese
  // text is not escaped.
  EXPECT_EQ(read_bytes(s.eb / "Local State"),
            R"({"browser":{"x":1},"名前":"ゼルモ","user_experience_metrics":{"variations":1}})");
  // The names follow the order of the list in the code, not that of the folder, and files that
  // were absent are not mentioned.
  EXPECT_NE(
      s.log().find("[variations] 試験機能の設定を消しました: Variations、VariationsSafeSeedV2、"
                   "Local State の 2 項目\r\n"),
      std::string::npos)
      << s.log();
}

TEST(ClearWebviewVariations, NothingToDoChangesAndLogsNothing) {
  Storage none;  // no storage folder at all: the Linux web view keeps no such files
  clear_webview_variations(none.ctx, none.storage);
  EXPECT_EQ(none.log(), "");

  Storage clean;
  fs::create_directories(clean.eb);
  // The uneven spacing is deliberate: parsing and dumping would lose it, so a needless rewrite
  // would show in the comparison below.
  const std::string state = "{ \"browser\" : {\"x\": 1} }";
  write_bytes(clean.eb / "Local State", state);
  clear_webview_variations(clean.ctx, clean.storage);
  EXPECT_EQ(read_bytes(clean.eb / "Local State"), state);  // not rewritten
  EXPECT_EQ(clean.log(), "");
}

TEST(ClearWebviewVariations, BrokenLocalStateIsLoggedAndKept) {
  Storage s;
  fs::create_directories(s.eb);
  write_bytes(s.eb / "Local State", "{not json");
  // Seed files are removed before Local State is parsed, so the broken JSON cannot hold this
  // removal back, and the log gets both a failure and a success line.
  write_bytes(s.eb / "VariationsSeedV2", "x");
  clear_webview_variations(s.ctx, s.storage);
  EXPECT_EQ(read_bytes(s.eb / "Local State"), "{not json");
  EXPECT_NE(s.log().find("[variations] Local State を直せません: "), std::string::npos);
  EXPECT_NE(s.log().find("試験機能の設定を消しました: VariationsSeedV2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zelmo
