// The content-search methods as the page calls them: options mapped from the
// page's record and the settings file read afresh, the log line, the answers
// of the small methods.
#include "app/methods/search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "search/grep_exts.h"
#include "search/grep_progress.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Runs a table of option records through grep_request against one fixed Settings, so each row
// varies just the options. The trace prints the record, which tells a failing row apart.
TEST(GrepRequest, MapsThePageOptionsAndTheSettings) {
  struct Case {
    json opts;
    bool recursive, match_case, regex, hidden, names, images;
  };
  // The flags follow the field order of Case. The first five rows show that null, an empty record,
  // and 0, null or empty text for recursive leave recursion on; the sixth shows that false turns
  // it off.
  const Case cases[] = {
      {nullptr, true, false, false, false, false, false},
      {json::object(), true, false, false, false, false, false},
      {{{"recursive", 0}}, true, false, false, false, false, false},
      {{{"recursive", nullptr}}, true, false, false, false, false, false},
      {{{"recursive", ""}}, true, false, false, false, false, false},
      {{{"recursive", false}}, false, false, false, false, false, false},
      {{{"recursive", true}, {"case", true}, {"regex", true}},
       true,
       true,
       true,
       false,
       false,
       false},
      {{{"hidden", true}, {"names", true}, {"images", true}}, true, false, false, true, true, true},
      {{{"case", 1}, {"regex", 0}, {"images", false}}, true, true, false, false, false, false},
      {json::array({true}), true, false, false, false, false, false},
  };
  // The two limits differ, so one copied into the wrong field shows up; md and txt must come back
  // with dots.
  Settings s;
  s.grep_exts = "md txt";
  s.grep_image_exts = "";
  s.grep_max = 150;
  s.grep_max_mb = 3;
  for (const Case& c : cases) {
    const GrepRequest r = grep_request(s, "C:/x", "pat", c.opts);
    SCOPED_TRACE(c.opts.dump());
    EXPECT_EQ(r.folder, "C:/x");
    EXPECT_EQ(r.pattern, "pat");
    EXPECT_EQ(r.recursive, c.recursive);
    EXPECT_EQ(r.match_case, c.match_case);
    EXPECT_EQ(r.regex, c.regex);
    EXPECT_EQ(r.show_hidden, c.hidden);
    EXPECT_EQ(r.name_only, c.names);
    EXPECT_EQ(r.img_exts, c.images ? GREP_IMAGE_DEFAULT : List{});
    EXPECT_EQ(r.exts, (List{".md", ".txt"}));
    EXPECT_EQ(r.max_hits, 150);
    EXPECT_EQ(r.max_bytes, 3 * 1024 * 1024);
  }
}

// Calls the search methods through a real bridge. The program folder and the searched folder lie
// side by side, so the log and the settings file in app are not among the files under root.
class SearchMethods : public ::testing::Test {
 protected:
  SearchMethods() {
    fs::create_directories(tmp_ / "app");
    fs::create_directories(tmp_ / "root");
    register_search_methods(bridge_, ctx_);
  }

  // A call that does not end as ok is recorded as a failure, but its value is still returned and
  // the test runs on.
  json call(const std::string& method, const json& args) {
    const CallOutcome out = bridge_.call(method, args);
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << method << ": " << out.error;
    return out.value;
  }

  std::string root() const { return path_to_utf8(tmp_ / "root"); }
  std::string log_text() const {
    const fs::path log = tmp_ / "app" / "zelmo_app.log";
    return fs::exists(log) ? read_bytes(log) : "";
  }

  // Order matters: ctx_ is built from tmp_, and members are destroyed in reverse, so the bridge
  // goes before the folder.
  TempDir tmp_;
  AppContext ctx_{tmp_ / "app"};
  Bridge bridge_;
};

// Three matching lines in two files must give 3 hits in both the answer and the log line. A
// settings file written between calls must then change the next search without registering again.
TEST_F(SearchMethods, GrepReadsTheSettingsAfreshAddsMsAndLogs) {
  write_bytes(tmp_ / "root" / "a.txt", "needle\nneedle\n");
  write_bytes(tmp_ / "root" / "b.md", "needle\n");
  json r = call("grep", json::array({root(), "needle", nullptr}));
  EXPECT_EQ(r["hits"].size(), 3u);
  ASSERT_TRUE(r.contains("ms"));
  EXPECT_TRUE(r["ms"].is_number_integer());
  EXPECT_NE(
      log_text().find("[grep] 「needle」3 件 / 2 ファイル（" + std::to_string(r["ms"].get<int>()) +
                      "ms） " + r["folder"].get<std::string>()),
      std::string::npos)
      << log_text();

  write_bytes(tmp_ / "app" / "zelmo_app.ini", "[behavior]\ngrep_exts = md\ngrep_max = 100\n");
  // With the extensions cut to md, a.txt drops out and b.md leaves one hit.
  r = call("grep", json::array({root(), "needle", {{"recursive", 0}}}));
  EXPECT_EQ(r["hits"].size(), 1u);
  EXPECT_EQ(r["exts"], json::array({".md"}));

  // A refused search answers its message without ms.
  r = call("grep", json::array({root(), "", json::object()}));
  EXPECT_EQ(r, (json{{"ok", false}, {"message", "探す文字が空です"}}));
}

TEST_F(SearchMethods, InfoEstimateProgressAndCancel) {
  write_bytes(tmp_ / "editor.exe", "");
  write_bytes(tmp_ / "app" / "zelmo_app.ini",
              "[behavior]\ngrep_exts = *.log\ngrep_image_exts = PNG\ngrep_max = 500\n"
              "[programs]\neditor = " +
                  path_to_utf8(tmp_ / "editor.exe") + "\n");
  json info = call("grep_info", json::array());
  // Whether this PC recognises text depends on what is installed: only the
  // shape is fixed, and a "no" always comes with its reason.
  const json ocr = info["ocr"];
  ASSERT_TRUE(ocr["ready"].is_boolean()) << info.dump();
  ASSERT_TRUE(ocr["why"].is_string()) << info.dump();
  // Holds both ways: ready goes with an empty reason, not ready with a filled one.
  EXPECT_EQ(ocr["ready"].get<bool>(), ocr["why"].get<std::string>().empty()) << info.dump();
  info.erase("ocr");
  EXPECT_EQ(
      info,
      (json{{"exts", {".log"}}, {"image_exts", {".png"}}, {"max", 500}, {"editor", "editor.exe"}}));

  write_bytes(tmp_ / "root" / "a.log", "x");
  write_bytes(tmp_ / "root" / "b.png", "x");
  // Both a.log and b.png count with images on; without options just a.log does.
  EXPECT_EQ(call("grep_estimate", json::array({root(), {{"images", true}}}))["files"], 2);
  EXPECT_EQ(call("grep_estimate", json::array({root()}))["files"], 1);
  // The number 1 turns names on, and the zero estimate comes back although the folder does not
  // exist; the next call, without names, fails on the same folder.
  EXPECT_EQ(call("grep_estimate", json::array({path_to_utf8(tmp_ / "nowhere"), {{"names", 1}}})),
            (json{{"ok", true}, {"files", 0}, {"seconds", 0}, {"kinds", json::array()}}));
  EXPECT_EQ(call("grep_estimate", json::array({path_to_utf8(tmp_ / "nowhere")}))["ok"], false);

  // The flag is global, so it is cleared first to prove that the call is what sets it.
  GREP_CANCEL.store(false);
  EXPECT_EQ(call("grep_cancel", json::array()), true);
  EXPECT_TRUE(GREP_CANCEL.load());
  EXPECT_TRUE(call("grep_progress", json::array()).contains("running"));
}

}  // namespace
}  // namespace zelmo
