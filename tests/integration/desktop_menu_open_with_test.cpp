// The context menu's "プログラムから開く" on a private desktop: a recorder
// program, the default application for plain text, stands in for the user's
// applications and writes the items GIO starts it with.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "shell/shell_menu.h"
#include "support/recorder_desktop.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::write_bytes;

const char* const RECORDER_ENTRY = "プログラムから開く > 記録係";

class DesktopMenuOpenWith : public ::testing::Test {
 protected:
  // GIO reads its folders once per process, so the private desktop is in
  // place before anything here asks GIO. A second application for plain
  // text comes first in the type index, the recorder being the default.
  static void SetUpTestSuite() {
    desk_ = new testing::RecorderDesktop({"text/plain"}, false);
    const fs::path apps = desk_->data_folder() / "applications";
    write_bytes(apps / "zelmo-other.desktop",
                "[Desktop Entry]\nType=Application\nName=別のアプリ\nExec=" + desk_->recorder() +
                    " other %F\nMimeType=text/plain;\n");
    write_bytes(apps / "mimeinfo.cache",
                "[MIME Cache]\ntext/plain=zelmo-other.desktop;zelmo-recorder.desktop;\n");
  }
  static void TearDownTestSuite() { delete desk_; }

  void SetUp() override {
    ASSERT_EQ(fs::path(g_get_user_data_dir()), desk_->data_folder())
        << "GIO was used before this suite could give it private folders";
    desk_->forget_calls();
    fs::create_directories(work());
  }

  static fs::path work() { return desk_->root() / "work"; }
  static std::string file(const std::string& name, const std::string& bytes) {
    write_bytes(work() / name, bytes);
    return path_to_utf8(work() / name);
  }

  std::vector<std::string> listed(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const MenuEntry& e : engine_.items(paths, 20))
      out.push_back(std::string(1, e.kind) + " " + e.path);
    return out;
  }

  static testing::RecorderDesktop* desk_;
  ShellMenuEngine engine_{make_desktop_menu_provider};
};

testing::RecorderDesktop* DesktopMenuOpenWith::desk_ = nullptr;

TEST_F(DesktopMenuOpenWith, OffersTheDefaultApplicationFirstAndStartsItWithTheItems) {
  const std::vector<std::string> paths = {file("memo.txt", "plain text\n"),
                                          file("a; touch pwned.txt", "more text\n")};
  const std::vector<std::string> entries = listed(paths);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0], "P プログラムから開く");
  EXPECT_EQ(entries[1], std::string("E ") + RECORDER_ENTRY);
  EXPECT_EQ(entries[2], "E プログラムから開く > 別のアプリ");

  EXPECT_EQ(engine_.invoke(paths, RECORDER_ENTRY, 20), std::string("OK ") + RECORDER_ENTRY);
  const std::vector<testing::RecorderDesktop::Lines> calls = desk_->calls(1);
  ASSERT_EQ(calls.size(), 1u);
  // The first line is the working folder, which GIO leaves as it is.
  EXPECT_EQ(std::vector<std::string>(calls[0].begin() + 1, calls[0].end()), paths);
  EXPECT_FALSE(fs::exists(work() / "pwned"));
}

TEST_F(DesktopMenuOpenWith, OffersOnlyApplicationsThatOpenEveryItem) {
  const std::string memo = file("memo.txt", "plain text\n");
  const std::string picture = file("picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
  for (const std::string& e : listed({memo, picture})) {
    EXPECT_NE(e, std::string("E ") + RECORDER_ENTRY);
    EXPECT_NE(e, "E プログラムから開く > 別のアプリ");
  }
  EXPECT_EQ(engine_.state(picture, RECORDER_ENTRY, 20), "NOTFOUND");
  EXPECT_EQ(engine_.state(memo, RECORDER_ENTRY, 20), "ENABLED");
}

}  // namespace
}  // namespace zelmo
