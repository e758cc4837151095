// The installer program: its command line, its configuration record, the
// window's operations around the install, and the silent install.
#include "setup/installer_app.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/file_io.h"
#include "installer/installer_platform.h"
#include "support/temp_dir.h"

namespace zelmo::setup {
namespace {

namespace fs = std::filesystem;
using installer::InstallerSettings;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

TEST(InstallerCommandLine, VersionWinsThenSilentElseWindow) {
  struct Case {
    std::vector<std::string> args;
    InstallerMode mode;
  };
  // Arguments are compared whole, so "--silently" is not a silent run. The unknown "x" is passed
  // over, and the two mixed pairs show that version wins in either order.
  const Case cases[] = {
      {{}, InstallerMode::window},
      {{"--silent"}, InstallerMode::silent},
      {{"--SILENT"}, InstallerMode::silent},
      {{"x", "/S"}, InstallerMode::silent},
      {{"-v", "/s"}, InstallerMode::version},
      {{"/s", "--Version"}, InstallerMode::version},
      {{"--silently"}, InstallerMode::window},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_installer_mode(c.args), c.mode);
  EXPECT_EQ(version_line(), "ゼルモ インストーラ v1.2.0");
}

// Lays out an installer folder and a separate bundle under a temporary root, as they stand after
// unpacking. `target` is not created here, so each test starts with nothing installed.
struct Program : ::testing::Test {
  TempDir root;
  InstallerPaths paths;
  fs::path target = root / "target";
  installer::InstallSystem sys;

  void SetUp() override {
    paths.installer_folder = root / "installer";
    paths.installer_name = "zelmo_setup";
    paths.bundle = root / "bundle";
    // The byte order mark, the leading blank and the line end must all be gone from the version
    // shown; the full-width brackets must stay.
    put_file(paths.bundle / "app_version.txt", "\xEF\xBB\xBF v1.34.0（1.34.0.073）\r\n");
    put_file(paths.bundle / "payload" / path_from_utf8(installer::exe_name()), "program");
    // Two keys, so that a target file holding only `width` lacks exactly one of them, `theme`.
    put_file(paths.bundle / "payload" / "zelmo_app.ini", "[window]\nwidth = 1\ntheme = white\n");
    fs::create_directories(paths.installer_folder);
    // With no special folder to be had, the start menu entry cannot be made. The silent test below
    // counts on that line in its report.
    sys.special_folder = [](std::string_view) { return std::string(); };
    sys.in_use = [](const fs::path&) { return false; };
  }
};

TEST_F(Program, ConfigurationRecord) {
  InstallerSettings s;
  s.install_dir = path_to_utf8(target);
  json c = window_config(paths, s);
  EXPECT_EQ(c["app"], "ゼルモ");
  EXPECT_EQ(c["version"], "v1.34.0（1.34.0.073）");
  EXPECT_EQ(c["installer_version"], "1.2.0");
  EXPECT_EQ(c["install_dir"], path_to_utf8(target));
  EXPECT_EQ(c["state"], "まだ入っていません。設定（zelmo_app.ini）は、入れ直しても残ります。");
  EXPECT_EQ(c["uninstall"], true);
  ASSERT_EQ(c["options"].size(), 3u);
  EXPECT_EQ(c["options"][2], (json{{"key", "autostart"},
                                   {"label", "Windows 起動時に自動で起動する"},
                                   {"sub", "パソコンを起動したら開く場合"},
                                   {"default", false}}));

  // A file of the right name is enough to change the state text; its content is not looked at.
  put_file(target / path_from_utf8(installer::exe_name()), "installed");
  s.autostart = true;
  s.desktop_shortcut = false;  // the first two boxes start ticked whatever the file says
  c = window_config(paths, s);
  EXPECT_EQ(c["state"],
            "すでに入っています。［インストール］で新しい版に入れ替えます。設定（zelmo_app.ini）"
            "は上書きしません。");
  EXPECT_EQ(c["options"][0]["default"], true);
  EXPECT_EQ(c["options"][2]["default"], true);

  // A bundle without a version file still gives a whole record, with an empty version.
  fs::remove(paths.bundle / "app_version.txt");
  EXPECT_EQ(window_config(paths, s)["version"], "");
}

TEST_F(Program, WindowInstallReportsTrimmedLinesAndTheMergedKeys) {
  std::vector<std::pair<std::string, json>> calls;
  // Stands in for the window: each call into the page is recorded in order, and the other methods
  // give fixed answers.
  struct Page : WebWindow {
    std::vector<std::pair<std::string, json>>* calls;
    bool call_page(const std::string& n, const json& a) override {
      calls->emplace_back(n, a);
      return true;
    }
    bool wait_loaded(double) override { return true; }
    bool on_drop(std::function<void(std::vector<std::string>)>) override { return false; }
    std::string begin_drag(const std::vector<std::string>&, std::function<void()>) override {
      return "";
    }
    bool post(std::function<void()>) override { return false; }
    std::string bring_front() override { return ""; }
    std::string paint_title(const TitlePaint&) override { return ""; }
  } page;
  page.calls = &calls;
  InstallerUi ui;
  ui.attach(&page);
  const InstallOperation install = window_install(paths, {}, sys);

  // Only "desktop" is sent, so the other two choices come from the fallbacks in window_install().
  json r = install(path_to_utf8(target), {{"desktop", false}}, ui);
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["exe"], path_to_utf8(target / path_from_utf8(installer::exe_name())));
  EXPECT_EQ(r["message"],
            "完了しました。デスクトップまたはスタートメニューの「ゼルモ」からも起動できます");
  ASSERT_FALSE(calls.empty());
  // The first and last calls must be the progress marks 10 and 100, which puts every log line
  // between them.
  EXPECT_EQ(calls.front(), (std::pair<std::string, json>{"uiProgress", json::array({10})}));
  EXPECT_EQ(calls.back(), (std::pair<std::string, json>{"uiProgress", json::array({100})}));
  for (const auto& [name, args] : calls) {
    if (name != "uiLog") continue;
    const std::string line = args[0];
    EXPECT_FALSE(line.empty());
    // rfind() from position 0 can match only at the start, so this checks that the line does not
    // begin with the ideographic blank.
    EXPECT_NE(line.rfind("　", 0), 0u) << line;  // the leading ideographic blanks are trimmed
  }

  // The target's file now has `width` but no `theme`. One key is added, and it is named without
  // its section.
  put_file(target / "zelmo_app.ini", "[window]\nwidth = 5\n");
  r = install(path_to_utf8(target), json::object(), ui);
  EXPECT_EQ(r["message"],
            "完了しました。デスクトップまたはスタートメニューの「ゼルモ」からも起動できます\n"
            "設定ファイル（zelmo_app.ini）に新しい設定項目を 1 個書き足しました：theme");
  bool kept_line = false;
  // `calls` still holds the first install's lines too, so the report is searched for anywhere
  // rather than at a fixed place.
  for (const auto& [name, args] : calls)
    kept_line |= name == "uiLog" && args[0] == "既存を残す: zelmo_app.ini";
  EXPECT_TRUE(kept_line);

  // Installed again from the same window: nothing more to add, nothing said of it.
  r = install(path_to_utf8(target), json::object(), ui);
  EXPECT_EQ(r["message"],
            "完了しました。デスクトップまたはスタートメニューの「ゼルモ」からも起動できます");

  const UninstallOperation uninstall = window_uninstall(paths, sys);
  // Cleared so that front() is the uninstall's own first call.
  calls.clear();
  EXPECT_EQ(uninstall(path_to_utf8(target), ui), (json{{"ok", true}, {"message", "削除しました"}}));
  EXPECT_EQ(calls.front(), (std::pair<std::string, json>{"uiProgress", json::array({30})}));
  // A folder without the program makes do_uninstall() throw. The operation answers with that text
  // as its message, and nothing is thrown to the caller.
  EXPECT_EQ(uninstall(path_to_utf8(root / "none"), ui)["message"],
            "その場所には入っていないようです: " + path_to_utf8(root / "none"));
}

TEST_F(Program, SilentInstallWritesEveryReportAndExitsByTheOutcome) {
  // The desktop shortcut is switched off here, so the expected report has no line about it.
  put_file(paths.settings_file(),
           "[settings]\ninstall_dir = " + path_to_utf8(target) + "\ndesktop_shortcut = no\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_silent(paths, out, err, sys), 0);
  // The two files are the program and its settings file. The blank line before the last one
  // survives because the silent run does not trim. The failed start menu entry is only reported:
  // the exit status is still 0.
  EXPECT_EQ(out.str(), "インストール先: " + path_to_utf8(target) +
                           "\nファイルを 2 個コピーしました（既存を残したもの 0 個）\n"
                           "スタートメニューに登録: できませんでした\n\n完了しました。\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(read_bytes(target / path_from_utf8(installer::exe_name())), "program");

  // Without the folder, payload() gives an empty path and the install throws. Its text goes to the
  // error stream with a line end added, and the status is 1.
  fs::remove_all(paths.bundle / "payload");
  std::ostringstream out2, err2;
  EXPECT_EQ(run_silent(paths, out2, err2, sys), 1);
  EXPECT_EQ(err2.str(),
            "インストール対象（payload）が見つかりません。\nビルド.bat でインストーラをビルドし直"
            "してください。\n");
}

// Pages are added from the last place searched to the first, so each new file must win over those
// already there. With none at all the answer is empty.
TEST_F(Program, ThePageBesideTheInstallerWins) {
  EXPECT_FALSE(find_html(paths));
  put_file(paths.bundle / "installer_ui.html", "built in");
  EXPECT_EQ(find_html(paths), paths.bundle / "installer_ui.html");
  put_file(paths.installer_folder / "_internal" / "installer_ui.html", "internal");
  EXPECT_EQ(find_html(paths), paths.installer_folder / "_internal" / "installer_ui.html");
  put_file(paths.installer_folder / "installer_ui.html", "mine");
  EXPECT_EQ(find_html(paths), paths.installer_folder / "installer_ui.html");
}

}  // namespace
}  // namespace zelmo::setup
