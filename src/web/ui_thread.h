// The window's thread, with or without a window on it: the GTK main loop that
// owns the clipboard, drag and drop and native dialogs. In loopback mode with
// a display the loop runs without a window, so this still works there.
// post() may be called from any thread; the dialogs block their caller (which
// must not be the window's thread) until the user answers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/web_window.h"

namespace zelmo {

class UiThread {
 public:
  virtual ~UiThread() = default;

  // Runs `fn` on the window's thread later; false when the loop is gone.
  virtual bool post(std::function<void()> fn) = 0;

  virtual std::optional<std::vector<std::string>> save_dialog(
      const std::string& folder, const std::string& file_name,
      const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::vector<std::string>> open_dialog(
      bool multiple, const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> folder_dialog(const std::string& initial) = 0;
};

}  // namespace zelmo
