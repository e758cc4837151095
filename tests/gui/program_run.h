// The real program in the gui session: a copy of the program folder in a
// private root, started on a working folder with its own HOME, TEMP and
// runtime folder, ready once its window shows that folder. Test-only; one
// test thread drives it.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo::testing {

inline const char* const PROGRAM_TITLE = "ゼルモ  1.34.0.073_20261102_123559";

inline std::string file_uri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

class ProgramRun : public ::testing::Test {
 protected:
  // Fills `work` and `outside` first (make_files), then starts the program on
  // `work` and waits until the page has listed it.
  virtual void make_files() {}

  void SetUp() override {
    namespace fs = std::filesystem;
    fs::copy(ZELMO_DIST_DIR, prog, fs::copy_options::recursive);
    fs::remove(prog / "zelmo_app.log");
    for (const char* d : {"temp", "run", "home"}) fs::create_directories(root / d);
    fs::create_directories(work);
    fs::create_directories(outside);
    make_files();
    app.emplace(std::vector<std::string>{(prog / "zelmo_app").string(), work.string()}, env(),
                root.path().string());
    ASSERT_TRUE(eventually([&] {
      auto found = GuiSession::get().run_command(std::string("xdotool search --name '^") +
                                                 PROGRAM_TITLE + "$'");
      if (found && !found->empty()) window = found->substr(0, found->find('\n'));
      return !window.empty();
    })) << log();
    // The folder is listed once the page has reported it to the recent list.
    ASSERT_TRUE(eventually([&] {
      auto p = prog / "zelmo_recent.txt";
      return fs::exists(p) && read_bytes(p).find(work.filename().string()) != std::string::npos;
    })) << log();
  }

  // The environment every start of this program folder gets.
  std::map<std::string, std::string> env() const {
    return {
        {"DISPLAY", GuiSession::get().display()},
        {"TEMP", (root / "temp").string()},
        {"XDG_RUNTIME_DIR", (root / "run").string()},
        {"HOME", (root / "home").string()},
    };
  }

  // Clicks into the list's empty area (focusing it) and presses `keys`.
  void keys_in_list(const std::string& keys) {
    ASSERT_TRUE(GuiSession::get().run_command("xdotool windowfocus --sync " + window +
                                              " mousemove --window " + window +
                                              " 600 500 click 1 sleep 0.3 key " + keys));
  }

  std::string log() const {
    auto p = prog / "zelmo_app.log";
    return std::filesystem::exists(p) ? read_bytes(p) : std::string();
  }

  TempDir root;
  std::filesystem::path prog = root / "app";
  std::filesystem::path work = root / "作業";
  std::filesystem::path outside = root / "外";
  std::optional<ChildProcess> app;
  std::string window;
};

}  // namespace zelmo::testing
