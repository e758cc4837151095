// The installer's window on a real X server: titled ゼルモ セットアップ at its
// size, its page installing when the user presses Enter, a page placed beside
// the installer taking the built-in one's place, and the window's bridge
// installing and uninstalling for that page; the unpack folder goes at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "gui_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;
using testing::GuiSession;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

const char* const TITLE = "ゼルモ セットアップ";

struct InstallerWindow : ::testing::Test {
  TempDir root;
  fs::path download = root / "dl";
  fs::path home = root / "home";
  fs::path temp = root / "tmp";
  fs::path target = home / "apps" / "ゼルモ";
  std::optional<ChildProcess> setup;
  std::string window;

  void SetUp() override {
    fs::create_directories(download);
    fs::create_directories(temp);
    fs::copy_file(fs::path(ZELMO_DIST_DIR) / "installer" / "zelmo_setup", download / "zelmo_setup");
    put_file(download / "zelmo_setup.ini", "[settings]\ninstall_dir = $HOME/apps/ゼルモ\n");
  }

  void start() {
    setup.emplace(std::vector<std::string>{(download / "zelmo_setup").string()},
                  std::map<std::string, std::string>{{"DISPLAY", GuiSession::get().display()},
                                                     {"HOME", home.string()},
                                                     {"TMPDIR", temp.string()},
                                                     {"XDG_CONFIG_HOME", ""},
                                                     {"XDG_DATA_HOME", ""},
                                                     {"XDG_RUNTIME_DIR", temp.string()}},
                  root.path().string());
    ASSERT_TRUE(eventually(
        [&] {
          auto found =
              GuiSession::get().run_command(std::string("xdotool search --name '^") + TITLE + "$'");
          if (found && !found->empty()) window = found->substr(0, found->find('\n'));
          return !window.empty();
        },
        60))
        << setup->error_output();
  }

  // The unpack folder named in the pending list while the installer runs.
  std::string pending() const {
    const fs::path list = temp / ("zelmo_setup-" + std::to_string(::getuid())) / "_あとで消す.txt";
    return fs::exists(list) ? read_bytes(list) : std::string();
  }
};

TEST_F(InstallerWindow, EnterInstallsFromTheShippedPage) {
  start();
  EXPECT_EQ(GuiSession::get().run_command("xdotool getwindowname " + window), TITLE);
  // 640 × 660 for the page, and around it the window's own title bar and
  // the frame the toolkit draws.
  const auto geometry =
      GuiSession::get().run_command("xdotool getwindowgeometry --shell " + window);
  ASSERT_TRUE(geometry);
  const auto value = [&](const std::string& key) {
    const size_t at = geometry->find(key + "=");
    return at == std::string::npos ? -1 : std::stoi(geometry->substr(at + key.size() + 1));
  };
  EXPECT_GE(value("WIDTH"), 640) << *geometry;
  EXPECT_LE(value("WIDTH"), 700) << *geometry;
  EXPECT_GE(value("HEIGHT"), 660) << *geometry;
  EXPECT_LE(value("HEIGHT"), 760) << *geometry;
  EXPECT_NE(pending().find("/zelmo_setup_"), std::string::npos) << pending();

  // The page has drawn itself before a key reaches it.
  const std::string shot = (root / "setup.png").string();
  ASSERT_TRUE(eventually([&] {
    if (!GuiSession::get().run_command("import -window " + window + " '" + shot + "'"))
      return false;
    auto colours =
        GuiSession::get().run_command("/usr/bin/convert '" + shot + "' -format %k info:");
    return colours && std::stoi(*colours) > 50;
  }));
  // The install button holds the focus once the page has read its
  // configuration; a key before that reaches nothing, so it is pressed again
  // until the install has begun (and never after: the focus then moves on).
  bool begun = false;
  for (int i = 0; i < 20 && !begun; ++i) {
    ASSERT_TRUE(
        GuiSession::get().run_command("xdotool windowfocus --sync " + window + " key Return"));
    begun = eventually([&] { return fs::exists(target); }, 3);
  }
  ASSERT_TRUE(begun) << setup->error_output();
  // The start menu's entry is the last thing the install makes.
  ASSERT_TRUE(
      eventually([&] { return fs::exists(home / ".local/share/applications/ゼルモ.desktop"); }, 60))
      << setup->error_output();
  EXPECT_TRUE(fs::is_regular_file(target / "zelmo_app"));
  EXPECT_TRUE(fs::is_regular_file(target / "_internal" / "zelmo.html"));
  EXPECT_TRUE(fs::exists(home / "Desktop" / "ゼルモ.desktop"));
  EXPECT_FALSE(fs::exists(home / ".config/autostart/ゼルモ.desktop"));

  // After the install the focus is on ゼルモを起動; the next button closes.
  // What the user sees after the install, kept for a look.
  eventually([&] { return false; }, 1);
  if (GuiSession::get().run_command("import -window " + window + " '" + shot + "'"))
    fs::copy_file(shot, fs::temp_directory_path() / "zelmo-gui-installer.png",
                  fs::copy_options::overwrite_existing);
  ASSERT_TRUE(
      GuiSession::get().run_command("xdotool windowfocus --sync " + window + " key Tab Return"));
  EXPECT_EQ(setup->wait(60s), 0) << setup->error_output();
  for (const auto& e : fs::recursive_directory_iterator(temp))
    EXPECT_NE(e.path().filename().string().rfind("zelmo_setup_", 0), 0u) << e.path();
}

// A page of the test's own beside the installer: it drives the window's
// bridge as the shipped page does and closes the window when done.
TEST_F(InstallerWindow, APageBesideTheInstallerDrivesTheBridge) {
  put_file(download / "installer_ui.html", R"HTML(<!doctype html><meta charset="utf-8">
<body>test page<script>
let next = 1; const waiting = {};
window.zelmo = { _settle(r) { const w = waiting[r.id]; delete waiting[r.id]; r.ok ? w.ok(r.value) : w.no(r.error); } };
function call(method, ...args) {
  return new Promise((ok, no) => { const id = next++; waiting[id] = { ok, no };
    window.webkit.messageHandlers.zelmo.postMessage(JSON.stringify({ id, method, args })); });
}
const seen = [];
window.uiLog = (t) => seen.push(t); window.uiProgress = () => {}; window.uiStatus = () => {};
(async () => {
  const cfg = await call('get_config');
  const first = await call('do_install', cfg.install_dir, { desktop: false, startmenu: false, autostart: true });
  if (first.ok && seen.includes('完了しました。') && cfg.uninstall) {
    const gone = await call('do_uninstall', '"' + cfg.install_dir + '"');
    if (gone.ok && gone.message === '削除しました') await call('close');
  }
})();
</script>)HTML");
  start();
  // The install made only the startup entry, then the uninstall removed it
  // and the program's files, and the page closed the window.
  EXPECT_EQ(setup->wait(60s), 0) << setup->error_output();
  EXPECT_FALSE(fs::exists(home / "Desktop" / "ゼルモ.desktop"));
  EXPECT_FALSE(fs::exists(home / ".config/autostart/ゼルモ.desktop"));
  ASSERT_TRUE(fs::exists(target)) << "the user's settings file keeps the folder";
  EXPECT_EQ(testing::names_in(target), (std::set<std::string>{"_internal", "zelmo_app.ini"}));
  EXPECT_EQ(testing::names_in(target / "_internal"), (std::set<std::string>{"feedback.ini"}));
}

}  // namespace
}  // namespace zelmo
