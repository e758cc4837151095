// The window's thread, with or without a window on it: the GTK main loop that
// owns the clipboard, drag and drop and native dialogs. In loopback mode with
// a display the loop runs without a window, so this still works there.
// The queue for work (post) is the lower layers' UiQueue; this adds the
// window layer's native dialogs, which block their caller (never the
// window's thread) until the user answers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ui_queue.h"
#include "web/web_window.h"

namespace zelmo {

class UiThread : public UiQueue {
 public:
  virtual std::optional<std::vector<std::string>> save_dialog(
      const std::string& folder, const std::string& file_name,
      const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::vector<std::string>> open_dialog(
      bool multiple, const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> folder_dialog(const std::string& initial) = 0;
};

}  // namespace zelmo
