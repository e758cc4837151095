// The GTK main loop as the program's UI thread, plus native file dialogs as
// blocking calls. The program creates and runs it on the main thread; post(),
// quit() and the dialogs work from any thread (dialogs never from the loop's).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/gtk/gtk_file_dialogs_linux.h"
#include "web/ui_thread.h"

namespace zelmo {

class GtkUi : public UiThread {
 public:
  // Initialises GTK; nothing when there is no display to connect to. GTK
  // allows one initialisation per process, so create one GtkUi and keep it.
  static std::unique_ptr<GtkUi> create();
  ~GtkUi() override;
  GtkUi(const GtkUi&) = delete;
  GtkUi& operator=(const GtkUi&) = delete;

  // Runs the main loop on the calling thread until quit(). Returns at once
  // when quit() came first.
  void run();
  // Ends run(); afterwards post() answers false. Any thread.
  void quit();

  bool post(std::function<void()> fn) override;

  // True on the UI thread: the one that created this object (where windows
  // are built before the loop starts) or, once it runs, the loop's thread.
  bool on_ui_thread() const;

  // Runs `fn` on the loop's thread and waits for it to finish, at most
  // `seconds`. On the loop's thread it runs at once. False when it did not
  // run in time or the loop is gone; `fn` must then not rely on the caller's
  // stack, since it may still run later.
  bool run_on_ui(const std::function<void()>& fn, double seconds);

  // The window that dialogs are modal to; null for none. UI thread only.
  void set_dialog_parent(GtkWindow* parent);
  GtkWindow* dialog_parent() const { return dialog_parent_; }

  std::optional<std::vector<std::string>> save_dialog(
      const std::string& folder, const std::string& file_name,
      const std::vector<FileFilter>& filters) override;
  std::optional<std::vector<std::string>> open_dialog(
      bool multiple, const std::vector<FileFilter>& filters) override;
  std::optional<std::string> folder_dialog(const std::string& initial) override;

 private:
  struct Loop;
  explicit GtkUi(std::shared_ptr<Loop> loop);
  FileDialogAnswer ask(FileDialogRequest request);

  std::shared_ptr<Loop> loop_;
  GtkWindow* dialog_parent_ = nullptr;  // touched on the UI thread only
};

}  // namespace zelmo
