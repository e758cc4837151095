// The real program with a display: its window appears with the exact title
// and shows the page, and a second start hands its folder to that window.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <filesystem>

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
using testing::read_bytes;
using testing::TempDir;

const char* const TITLE = "ゼルモ  1.34.0.073_20261102_123559";

TEST(ProgramWindow, ShowsThePageUnderItsTitleAndTakesASecondStart) {
  TempDir root;
  const fs::path prog = root / "app";
  fs::copy(ZELMO_DIST_DIR, prog, fs::copy_options::recursive);
  fs::remove(prog / "zelmo_app.log");
  for (const char* d : {"temp", "run", "home", "最初", "報告書"}) fs::create_directories(root / d);
  const std::map<std::string, std::string> env = {
      {"DISPLAY", GuiSession::get().display()},
      {"TEMP", (root / "temp").string()},
      {"XDG_RUNTIME_DIR", (root / "run").string()},
      {"HOME", (root / "home").string()},
  };
  auto log = [&] {
    auto p = prog / "zelmo_app.log";
    return fs::exists(p) ? read_bytes(p) : std::string();
  };

  ChildProcess app({(prog / "zelmo_app").string(), (root / "最初").string()}, env,
                   root.path().string());
  std::string id;
  ASSERT_TRUE(eventually([&] {
    auto found = GuiSession::get().run_command(std::string("xdotool search --name '^") + TITLE + "$'");
    if (found && !found->empty()) id = found->substr(0, found->find('\n'));
    return !id.empty();
  })) << log() << app.error_output();
  EXPECT_EQ(GuiSession::get().run_command("xdotool getwindowname " + id), TITLE);

  // The folder of the command line reached the loaded page, which reported
  // it to the recent list through the window's bridge.
  ASSERT_TRUE(eventually([&] {
    auto p = prog / "zelmo_recent.txt";
    return fs::exists(p) && read_bytes(p).find("最初") != std::string::npos;
  })) << log();

  // The page is drawn: a screenshot of the window holds many colours, not a
  // blank or single-colour surface.
  const std::string shot = (root / "window.png").string();
  ASSERT_TRUE(eventually([&] {
    if (!GuiSession::get().run_command("import -window " + id + " '" + shot + "'")) return false;
    auto colours = GuiSession::get().run_command("/usr/bin/convert '" + shot + "' -format %k info:");
    return colours && std::stoi(*colours) > 50;
  })) << log();
  fs::copy_file(shot, fs::temp_directory_path() / "zelmo-gui-window.png",
                fs::copy_options::overwrite_existing);
  EXPECT_NE(log().find("[icon] zelmo.ico を付けました"), std::string::npos) << log();

  ChildProcess second({(prog / "zelmo_app").string(), (root / "報告書").string()}, env,
                      root.path().string());
  EXPECT_EQ(second.wait(20s), 0) << second.error_output();
  EXPECT_TRUE(eventually([&] { return log().find("[second] タブを足しました: ") != std::string::npos; }))
      << log();
}

}  // namespace
}  // namespace zelmo
