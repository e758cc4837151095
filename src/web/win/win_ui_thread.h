// The window's thread on Windows: a thread of its own with a message-only
// window, OLE initialised (a single-threaded apartment, as the clipboard and
// drag and drop require), and the shell's file dialogs shown there.
// post() works from any thread; the dialogs block only their caller and must
// not be asked for on the window's thread itself.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/ui_thread.h"

namespace zelmo {

class WinUiThread : public UiThread {
 public:
  // Starts the thread and waits until its loop is ready. Throws
  // std::runtime_error when the thread, OLE or its window cannot be set up.
  static std::unique_ptr<WinUiThread> start();
  // Ends the loop and waits for the thread; work still queued is dropped.
  ~WinUiThread() override;
  WinUiThread(const WinUiThread&) = delete;
  WinUiThread& operator=(const WinUiThread&) = delete;

  // Queues `fn` for the loop; false once the loop is gone (then `fn` never
  // runs). Always queues, also when called on the loop's own thread.
  bool post(std::function<void()> fn) override;
  // Ends the loop; afterwards post() answers false. Any thread.
  void quit();
  // True on the loop's thread.
  bool on_ui_thread() const;

  // The native window the dialogs belong to (an HWND; null for none).
  // Any thread; it applies to dialogs shown afterwards.
  void set_dialog_owner(void* hwnd);

  std::optional<std::vector<std::string>> save_dialog(
      const std::string& folder, const std::string& file_name,
      const std::vector<FileFilter>& filters) override;
  std::optional<std::vector<std::string>> open_dialog(
      bool multiple, const std::vector<FileFilter>& filters) override;
  std::optional<std::string> folder_dialog(const std::string& initial) override;

  struct Loop;

 private:
  explicit WinUiThread(std::shared_ptr<Loop> loop);

  std::shared_ptr<Loop> loop_;
};

}  // namespace zelmo
