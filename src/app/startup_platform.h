// What each platform brings to the start-up sequence that run_startup() runs
// in startup.cpp: the application id, the desktop's toolkit and the window's
// thread, the desktop window (or none, to serve the page over loopback), the
// event loop and the failure report. The platform's run_zelmo() makes one and
// hands it to run_startup(). Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "web/bridge.h"
#include "web/ui_thread.h"
#include "web/web_window.h"

namespace zelmo {

// What the desktop window is made from.
struct WindowSpec {
  std::string title;
  std::filesystem::path page;
  int width = 0;
  int height = 0;
  std::filesystem::path storage;  // the web view's persistent storage folder
  std::filesystem::path icon;     // may not exist
};

class StartupPlatform {
 public:
  virtual ~StartupPlatform() = default;

  // Gives the process the application id that groups its windows under the
  // program's own icon; logs a failure and goes on.
  virtual void set_app_id(const AppContext& ctx) = 0;
  // Readies the desktop's toolkit and the window's thread; answers that
  // thread, or null when there is none (no display). Throws when it fails.
  virtual UiThread* prepare_ui(const AppContext& ctx) = 0;
  // Whether this start shows a desktop window; otherwise the page is served
  // over loopback (`serve`: asked for with --serve). May log why it serves.
  virtual bool wants_window(const AppContext& ctx, bool serve) = 0;
  // The desktop window showing `spec.page`, bound to `bridge`. Throws when it
  // cannot be made.
  virtual std::unique_ptr<WebWindow> create_window(const AppContext& ctx, const Bridge& bridge,
                                                   const WindowSpec& spec) = 0;
  // Runs the window's loop, or waits while the server serves, until the
  // process ends; a return ends the program as a normal exit.
  virtual void run() = 0;
  // Shows the start-up failure report where the user sees it.
  virtual void show_failure(const std::string& report) = 0;
};

// The start-up sequence shared by every platform. Returns only when the
// program ends without a window: 0 after a hand-over, 1 after a failure.
int run_startup(const std::vector<std::string>& argv, StartupPlatform& platform);

}  // namespace zelmo
