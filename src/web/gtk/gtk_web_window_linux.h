// The desktop window: a GTK window whose WebKitGTK view shows the program's
// page and carries the bridge to the C++ methods. The view's traffic with the
// page belongs to the bridge channel and the page loader; this holds them
// together with the window, its title bar, size, drops and drags. The
// program creates and destroys it on the UI thread; the WebWindow operations
// work from any thread.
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

  bool call_page(const std::string& name, const json& args) override;
  bool wait_loaded(double seconds) override;
  bool on_drop(std::function<void(std::vector<std::string>)> handler) override;
  bool post(std::function<void()> fn) override;
  std::string begin_drag(const std::vector<std::string>& paths,
                         std::function<void()> on_end) override;
  std::string bring_front() override;
  // The window's own header bar takes the colours; TITLE_COLOR_DEFAULT gives
  // the desktop theme's look back.
  std::string paint_title(const TitlePaint& paint) override;

  // Evaluates any line of script in the page, as call_page() does with the
  // line it builds. Returns at once; false when it cannot be delivered.
  bool run_script(const std::string& script);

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
  // The header bar that serves as the window's title bar; null once the
  // window is gone. UI thread.
  GtkWidget* title_bar() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace zelmo
