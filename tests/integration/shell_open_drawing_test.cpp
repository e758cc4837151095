// The other side of "no application for this type": once a desktop entry
// declares drawings, a drawing goes to it like any other file. A suite of its
// own because GIO reads the desktop's folders once per process.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "files/shell_open.h"
#include "support/recorder_desktop.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

class ShellOpenDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desk_ = new testing::RecorderDesktop({"image/vnd.dwg"}, false); }
  static void TearDownTestSuite() { delete desk_; }
  void SetUp() override {
    ASSERT_EQ(fs::path(g_get_user_data_dir()), desk_->data_folder())
        << "GIO was used before this suite could give it private folders";
  }
  static inline testing::RecorderDesktop* desk_ = nullptr;
};

TEST_F(ShellOpenDrawing, ADrawingGoesToTheApplicationThatDeclaresIt) {
  const fs::path drawing = desk_->root() / "図面.dwg";
  testing::write_bytes(drawing, std::string("AC1032") + std::string(64, '\0'));
  EXPECT_EQ(shell_open(path_to_utf8(drawing), 5.0), "");
  const auto got = desk_->calls(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].back(), path_to_utf8(drawing));
}

}  // namespace
}  // namespace zelmo
