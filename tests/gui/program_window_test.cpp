// The real program with a display: its window appears with the exact title
// and shows the page, and a second start hands its folder to that window.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;
using testing::GuiSession;

// The fixture has already found the window by its exact title and seen the
// folder of the command line reach the loaded page, which reported it to the
// recent list through the window's bridge.
class ProgramWindow : public testing::ProgramRun {};

TEST_F(ProgramWindow, ShowsThePageUnderItsTitleAndTakesASecondStart) {
  EXPECT_EQ(GuiSession::get().run_command("xdotool getwindowname " + window),
            testing::PROGRAM_TITLE);

  // The page is drawn: a screenshot of the window holds many colours, not a
  // blank or single-colour surface.
  const std::string shot = (root / "window.png").string();
  ASSERT_TRUE(eventually([&] {
    if (!GuiSession::get().run_command("import -window " + window + " '" + shot + "'"))
      return false;
    auto colours =
        GuiSession::get().run_command("/usr/bin/convert '" + shot + "' -format %k info:");
    return colours && std::stoi(*colours) > 50;
  })) << log();
  fs::copy_file(shot, fs::temp_directory_path() / "zelmo-gui-window.png",
                fs::copy_options::overwrite_existing);
  EXPECT_NE(log().find("[icon] zelmo.ico を付けました"), std::string::npos) << log();

  ChildProcess second({(prog / "zelmo_app").string(), outside.string()}, env(),
                      root.path().string());
  EXPECT_EQ(second.wait(20s), 0) << second.error_output();
  EXPECT_TRUE(eventually([&] {
    return log().find("[second] タブを足しました: " + outside.string()) != std::string::npos;
  })) << log();
}

}  // namespace
}  // namespace zelmo
