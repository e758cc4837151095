// The desktop window: a GTK window whose WebKitGTK view shows the program's
// page and carries the bridge to the C++ methods. The program creates and
// destroys it on the UI thread; the WebWindow operations work from any thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "web/bridge.h"
#include "web/gtk/gtk_ui_linux.h"
#include "web/web_window.h"

namespace zelmo {

class GtkWebWindow : public WebWindow {
 public:
  // Shows the window at once and starts loading `page`. Website data (the
  // page's local storage) lives in `storage` and survives restarts; `icon`
  // is a .ico file and may be missing. `ui`, `bridge` and `ctx` must outlive
  // the window.
  GtkWebWindow(GtkUi& ui, const Bridge& bridge, const AppContext& ctx, const std::string& title,
               const std::filesystem::path& page, int width, int height,
               const std::filesystem::path& storage, const std::filesystem::path& icon);
  ~GtkWebWindow() override;  // UI thread
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;

  bool eval(const std::string& script) override;
  bool wait_loaded(double seconds) override;
  bool on_drop(std::function<void(std::vector<std::string>)> handler) override;
  bool post(std::function<void()> fn) override;
  std::string begin_drag(const std::vector<std::string>& paths,
                         std::function<void()> on_end) override;
  std::optional<std::vector<std::string>> save_dialog(
      const std::string& folder, const std::string& file_name,
      const std::vector<FileFilter>& filters) override;
  std::optional<std::vector<std::string>> open_dialog(
      bool multiple, const std::vector<FileFilter>& filters) override;
  std::optional<std::string> folder_dialog(const std::string& initial) override;
  std::string bring_front() override;

  // Called once when the user closes the window (the program ends itself
  // there). UI thread; set before the loop runs.
  void on_closed(std::function<void()> handler);

  // Where web links go instead of the view; by default the system browser.
  // UI thread.
  void on_external_link(std::function<void(const std::string& uri)> handler);

  // The page's file URL, as the view loads it.
  const std::string& page_uri() const;

  // The top-level window and its web view; null once the window is gone.
  // UI thread.
  GtkWidget* widget() const;
  WebKitWebView* view() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace zelmo
