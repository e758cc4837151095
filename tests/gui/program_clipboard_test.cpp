// The real program and the desktop's clipboard, driven by keys as a user
// drives it: Ctrl+C in the list offers the file to other file managers, and a
// cut made by another file manager is pasted by Ctrl+V as a move, after which
// the clipboard no longer offers the moved file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "program_run.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;
using testing::file_uri;
using testing::GuiSession;
using testing::read_bytes;
using testing::write_bytes;

const char* const GNOME = "x-special/gnome-copied-files";

std::optional<std::string> clipboard(const std::string& target) {
  return GuiSession::get().run_command("xclip -selection clipboard -o -t " + target);
}

class ProgramClipboard : public testing::ProgramRun {
 protected:
  void make_files() override {
    write_bytes(work / "見積書.txt", "見積\n");
    write_bytes(outside / "報告 #1.txt", "報告\n");
  }
};

TEST_F(ProgramClipboard, CopyInTheListIsWhatOtherFileManagersPaste) {
  keys_in_list("ctrl+a ctrl+c");
  const std::string want = std::string("copy\n") + file_uri(work / "見積書.txt");
  EXPECT_TRUE(eventually([&] { return clipboard(GNOME) == want; }))
      << clipboard(GNOME).value_or("(nothing)") << "\n"
      << log();
  // URI lists end each line with CR LF.
  EXPECT_EQ(clipboard("text/uri-list"), file_uri(work / "見積書.txt") + "\r");
}

TEST_F(ProgramClipboard, ACutFromAnotherFileManagerIsMovedAndThenGone) {
  const fs::path input = root / "xclip-input";
  write_bytes(input, "cut\n" + file_uri(outside / "報告 #1.txt"));
  ChildProcess other(
      {"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", GNOME, "-i", input.string()},
      {{"DISPLAY", GuiSession::get().display()}});
  ASSERT_TRUE(eventually([&] { return clipboard(GNOME).value_or("").starts_with("cut\n"); }));

  keys_in_list("ctrl+v");
  EXPECT_TRUE(eventually([&] {
    return fs::exists(work / "報告 #1.txt") && !fs::exists(outside / "報告 #1.txt");
  })) << log();
  EXPECT_EQ(read_bytes(work / "報告 #1.txt"), "報告\n");
  // Pasting a cut empties the clipboard, as the desktop's file managers do:
  // the other program has lost it, and no files are offered any more.
  EXPECT_TRUE(eventually([&] { return other.wait(0ms).has_value(); })) << log();
  EXPECT_NE(clipboard(GNOME).value_or("").rfind("cut", 0), 0u);
}

}  // namespace
}  // namespace zelmo
