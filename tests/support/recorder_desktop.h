// A private desktop for tests that start programs through GIO or by name: XDG
// data and configuration folders of their own (so also a private Trash), and a
// recorder program, the default application for the given content types, that
// writes each start (working folder, then one argument a line) to a file.
// GIO reads these folders once per process, so a suite makes one in
// SetUpTestSuite before anything asks GIO. Single-threaded test use.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo::testing {

class RecorderDesktop {
 public:
  using Lines = std::vector<std::string>;

  // `types`: the content types the recorder opens ("text/plain", …). With
  // `private_home`, HOME points into the private folders too.
  RecorderDesktop(const std::vector<std::string>& types, bool private_home) {
    const std::filesystem::path r = root();
    for (const char* d : {"data/applications", "config", "bin", "calls"})
      std::filesystem::create_directories(r / d);
    write_bytes(r / "bin/recorder",
                "#!/bin/sh\nout='" + path_to_utf8(r / "calls") +
                    "'\n"
                    "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out/.tmp.$$\"\n"
                    "mv \"$out/.tmp.$$\" \"$out/call.$$\"\n");
    std::filesystem::permissions(r / "bin/recorder", std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::group_exec);
    std::string mime_types;
    std::string defaults = "[Default Applications]\n";
    for (const std::string& t : types) {
      mime_types += t + ";";
      defaults += t + "=zelmo-recorder.desktop\n";
    }
    write_bytes(r / "data/applications/zelmo-recorder.desktop",
                "[Desktop Entry]\nType=Application\nName=記録係\nExec=" + recorder() +
                    " %F\nMimeType=" + mime_types + "\n");
    write_bytes(r / "config/mimeapps.list", defaults);
    const std::string data = path_to_utf8(r / "data");
    env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", data));
    if (private_home) env_.push_back(std::make_unique<ScopedEnv>("HOME", data));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", path_to_utf8(r / "config")));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CURRENT_DESKTOP",
                                               static_cast<const std::string*>(nullptr)));
  }

  std::filesystem::path root() const { return dir_.path(); }
  std::filesystem::path data_folder() const { return root() / "data"; }
  std::string recorder() const { return path_to_utf8(root() / "bin/recorder"); }

  // Forgets the starts recorded so far.
  void forget_calls() const {
    for (const auto& e : std::filesystem::directory_iterator(root() / "calls"))
      std::filesystem::remove(e.path());
  }

  // The starts recorded so far, sorted, once `count` of them are in; fewer
  // when the wait for them gives up.
  std::vector<Lines> calls(size_t count) const {
    std::vector<Lines> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      out.clear();
      for (const auto& e : std::filesystem::directory_iterator(root() / "calls")) {
        if (!e.path().filename().string().starts_with("call.")) continue;
        Lines lines;
        const std::string text = read_bytes(e.path());
        for (size_t at = 0; at < text.size();) {
          const size_t nl = text.find('\n', at);
          lines.push_back(text.substr(at, nl - at));
          at = nl + 1;
        }
        out.push_back(lines);
      }
      if (out.size() >= count || std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  TempDir dir_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace zelmo::testing
