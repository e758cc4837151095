// The real program and the desktop's clipboard, driven by keys as a user
// drives it: Ctrl+C in the list offers the file to other file managers, and a
// cut made by another file manager is pasted by Ctrl+V as a move, after which
// the clipboard no longer offers the moved file.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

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
using testing::write_bytes;

const char* const TITLE = "ゼルモ  1.34.0.073_20261102_123559";
const char* const GNOME = "x-special/gnome-copied-files";

std::string file_uri(const fs::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

std::optional<std::string> clipboard(const std::string& target) {
  return GuiSession::get().run_command("xclip -selection clipboard -o -t " + target);
}

class ProgramClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(ZELMO_DIST_DIR, prog, fs::copy_options::recursive);
    fs::remove(prog / "zelmo_app.log");
    for (const char* d : {"temp", "run", "home"}) fs::create_directories(root / d);
    fs::create_directories(work);
    fs::create_directories(outside);
    write_bytes(work / "見積書.txt", "見積\n");
    write_bytes(outside / "報告 #1.txt", "報告\n");
    app.emplace(std::vector<std::string>{(prog / "zelmo_app").string(), work.string()},
                std::map<std::string, std::string>{
                    {"DISPLAY", GuiSession::get().display()},
                    {"TEMP", (root / "temp").string()},
                    {"XDG_RUNTIME_DIR", (root / "run").string()},
                    {"HOME", (root / "home").string()},
                },
                root.path().string());
    ASSERT_TRUE(eventually([&] {
      auto found =
          GuiSession::get().run_command(std::string("xdotool search --name '^") + TITLE + "$'");
      if (found && !found->empty()) window = found->substr(0, found->find('\n'));
      return !window.empty();
    })) << log();
    // The folder is listed once the page has reported it to the recent list.
    ASSERT_TRUE(eventually([&] {
      auto p = prog / "zelmo_recent.txt";
      return fs::exists(p) && read_bytes(p).find("作業") != std::string::npos;
    })) << log();
  }

  // Clicks into the list's empty area (focusing it) and presses `keys`.
  void keys_in_list(const std::string& keys) {
    ASSERT_TRUE(GuiSession::get().run_command("xdotool windowfocus --sync " + window +
                                              " mousemove --window " + window +
                                              " 600 500 click 1 sleep 0.3 key " + keys));
  }

  std::string log() const {
    auto p = prog / "zelmo_app.log";
    return fs::exists(p) ? read_bytes(p) : std::string();
  }

  TempDir root;
  fs::path prog = root / "app";
  fs::path work = root / "作業";
  fs::path outside = root / "外";
  std::optional<ChildProcess> app;
  std::string window;
};

TEST_F(ProgramClipboard, CopyInTheListIsWhatOtherFileManagersPaste) {
  keys_in_list("ctrl+a ctrl+c");
  const std::string want = std::string("copy\n") + file_uri(work / "見積書.txt");
  EXPECT_TRUE(eventually([&] { return clipboard(GNOME) == want; }))
      << clipboard(GNOME).value_or("(nothing)") << "\n" << log();
  // URI lists end each line with CR LF.
  EXPECT_EQ(clipboard("text/uri-list"), file_uri(work / "見積書.txt") + "\r");
}

TEST_F(ProgramClipboard, ACutFromAnotherFileManagerIsMovedAndThenGone) {
  const fs::path input = root / "xclip-input";
  write_bytes(input, "cut\n" + file_uri(outside / "報告 #1.txt"));
  ChildProcess other({"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", GNOME, "-i",
                      input.string()},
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
