// The page's start-up methods: the settings record the page loads, read
// afresh at every call, and the page's own log line.
#include "app/methods/settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// Gives each test its own program folder and home folder. home_var is built from home's path and
// ctx from dir's, so both folders must be declared first.
struct SettingsFixture {
  TempDir dir;
  TempDir home;
  ScopedEnv home_var{testing::PROFILE_VARIABLE, home.path().string()};
  AppContext ctx{dir.path()};
};

// Writes the settings file four times over one registration and calls get_settings after each,
// which shows that no earlier record is reused.
TEST(GetSettings, RecordFromTheFileReadAfresh) {
  SettingsFixture f;
  Bridge bridge;
  register_settings_methods(bridge, f.ctx, true);
  auto get_settings = [&] {
    const CallOutcome out = bridge.call("get_settings", json::array());
    EXPECT_EQ(out.kind, CallOutcome::Kind::ok) << out.error;
    return out.value;
  };
  // The upper-case colour, the padded label and the (&I) in a menu name exercise the normalising
  // checked below; start_folder is left out so that start falls back to home.
  write_bytes(f.dir / "zelmo_app.ini",
              "[window]\ntitle_color = #AABBCC\nbar_label =  ICON \n"
              "[behavior]\nlock_item = InfoCage FileShell > 解除\nmiddle_click = back\n"
              "[favorites]\n作業 = ~/work\n"
              "[tools]\n比較 = meld {paths}\n"
              "[shellmenu]\n解除 = InfoCage FileShell(&I) > 解除\n7z = 7-Zip > 開く\n");
  json s = get_settings();
  const std::string home = f.home.path().string();
  EXPECT_EQ(s["start"], home);
  EXPECT_EQ(s["home"], home);
  EXPECT_EQ(s["second_window"], true);
  const json favorite = {{"name", "作業"}, {"path", home + "/work"}};
  EXPECT_EQ(s["favorites"], json::array({favorite}));
  EXPECT_EQ(s["tools"].dump(), R"(["比較"])");
  EXPECT_EQ(s["shellmenu"].dump(), R"(["解除","7z"])");
  // The first entry's top menu matches lock_item despite the (&I); 7-Zip does not.
  EXPECT_EQ(s["shellmenu_lock"].dump(), "[true,false]");
  EXPECT_EQ(s["title_color"], "#aabbcc");
  EXPECT_EQ(s["bar_label"], "icon");
  EXPECT_EQ(s["middle_front"], false);
  // "v{version}（{version}.{build number}_{date}_{time}）", whatever this build's.
  EXPECT_TRUE(std::regex_match(s["version"].get<std::string>(),
                               std::regex(R"(v(\d+\.\d+\.\d+)（\1\.\d+_\d{8}_\d{6}）)")))
      << s["version"];
  EXPECT_EQ(s["ini"], (f.dir / "zelmo_app.ini").string());
  EXPECT_EQ(s["ini_problem"], "");
  EXPECT_EQ(s["timeout"], 5);
  EXPECT_TRUE(s["drives"].is_array());
  for (const char* key :
       {"show_hidden", "lock_mode", "lock_max", "lock_ui", "lnk_folder", "recent_max",
        "auto_refresh_sec", "preview", "preview_width", "theme", "bg", "bar"})
    EXPECT_TRUE(s.contains(key)) << key;

  // A hand edit applies at the next call.
  write_bytes(f.dir / "zelmo_app.ini", "[behavior]\nstart_folder = \"$" +
                                           std::string(testing::PROFILE_VARIABLE) +
                                           "/work/x\"\n[window]\nbar_label = text\n");
  // The file was replaced whole, so the favourites are gone, and the label "text" is not icon and
  // becomes full.
  s = get_settings();
  EXPECT_EQ(s["start"], home + "/work/x");
  EXPECT_EQ(s["bar_label"], "full");
  EXPECT_EQ(s["favorites"].dump(), "[]");

  // A file that is not read cleanly says why, and the reason goes away with the fault.
  write_bytes(f.dir / "zelmo_app.ini", "timeout_sec = 9\n[window]\nwidth = 1000\n");
  // timeout_sec stands before any section header here, so a problem is reported and the 9 is not
  // taken: timeout stays at 5.
  s = get_settings();
  EXPECT_NE(s["ini_problem"].get<std::string>().find("zelmo_app.ini"), std::string::npos)
      << s["ini_problem"];
  EXPECT_EQ(s["timeout"], 5);
  write_bytes(f.dir / "zelmo_app.ini", "[behavior]\ntimeout_sec = 9\n");
  // Under its [behavior] header the same line is read, and the problem text clears.
  s = get_settings();
  EXPECT_EQ(s["ini_problem"], "");
  EXPECT_EQ(s["timeout"], 9);
}

// Sends a message through the bridge and looks for it in the raw log bytes. The message's own
// trailing line feed must end up as one CRLF directly after the text, behind the [js] tag.
TEST(Jslog, WritesTheTaggedMessage) {
  SettingsFixture f;
  Bridge bridge;
  register_settings_methods(bridge, f.ctx, false);
  EXPECT_EQ(bridge.call("jslog", json::array({"ページ: 読み込み完了\n"})).value, "");
  std::string log = read_bytes(f.dir / "zelmo_app.log");
  EXPECT_NE(log.find(" [js] ページ: 読み込み完了\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace zelmo
