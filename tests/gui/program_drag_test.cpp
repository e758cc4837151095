// The real program and drags, done with the pointer as a user does them: a
// row dragged onto a folder row of the same list moves the file into that
// folder, and a file dragged in from another program is copied into the
// folder on show, its source left alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "helper_process.h"
#include "pointer_moves.h"
#include "program_run.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::drag_command;
using testing::eventually;
using testing::file_uri;
using testing::GuiSession;
using testing::HelperProcess;
using testing::read_bytes;
using testing::write_bytes;

// Where the list puts its first two rows and its empty area in a window of
// the default size: folders first, then files, by name.
constexpr int ROW_X = 300;
constexpr int FOLDER_ROW_Y = 127;
constexpr int FILE_ROW_Y = 150;
constexpr int EMPTY_X = 600, EMPTY_Y = 450;
constexpr int PAGE_WIDTH = 1100, PAGE_HEIGHT = 720;

class ProgramDrag : public testing::ProgramRun {
 protected:
  void make_files() override {
    fs::create_directories(work / "資料");
    write_bytes(work / "見積書.txt", "見積\n");
    write_bytes(outside / "報告 #1.txt", "報告\n");
  }

  // The page's top-left corner on the screen. The window draws its own
  // title bar above the page and a frame of equal sides around both, while
  // the page keeps the settings' default size.
  std::pair<int, int> origin() {
    auto shell = GuiSession::get().run_command("xdotool getwindowgeometry --shell " + window);
    int x = 0, y = 0, width = PAGE_WIDTH, height = PAGE_HEIGHT;
    if (shell)
      std::sscanf(shell->c_str() + shell->find("X="), "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &x, &y,
                  &width, &height);
    const int side = (width - PAGE_WIDTH) / 2;
    return {x + side, y + height - PAGE_HEIGHT - side};
  }
};

TEST_F(ProgramDrag, ARowDroppedOnAFolderRowMovesIntoIt) {
  const auto [x, y] = origin();
  ASSERT_TRUE(GuiSession::get().run_command(
      drag_command(x + ROW_X, y + FILE_ROW_Y, x + ROW_X, y + FOLDER_ROW_Y)));
  EXPECT_TRUE(eventually([&] {
    return fs::exists(work / "資料/見積書.txt") && !fs::exists(work / "見積書.txt");
  })) << log();
  EXPECT_EQ(read_bytes(work / "資料/見積書.txt"), "見積\n");
  EXPECT_NE(log().find("[drop_in] 1 個（アプリ内）"), std::string::npos) << log();
}

TEST_F(ProgramDrag, AFileFromAnotherProgramIsCopiedIntoTheFolderOnShow) {
  const auto [x, y] = origin();
  HelperProcess source("drag-source", {{"ZELMO_GUI_AT", "1120,100"},
                                       {"ZELMO_GUI_URIS", file_uri(outside / "報告 #1.txt")}});
  ASSERT_EQ(source.read_line(), "ready");
  ASSERT_TRUE(GuiSession::get().run_command(drag_command(1200, 200, x + EMPTY_X, y + EMPTY_Y)));
  EXPECT_EQ(source.read_line(), "done");
  EXPECT_TRUE(eventually([&] { return fs::exists(work / "報告 #1.txt"); })) << log();
  EXPECT_EQ(read_bytes(work / "報告 #1.txt"), "報告\n");
  EXPECT_TRUE(fs::exists(outside / "報告 #1.txt"));
  EXPECT_NE(log().find("[drop_in] 1 個"), std::string::npos) << log();
  EXPECT_EQ(log().find("（アプリ内）"), std::string::npos) << log();
}

}  // namespace
}  // namespace zelmo
