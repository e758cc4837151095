// The bridge object: the methods the page calls, registered into the
// dispatcher by name, and the state they share. Created once at start-up,
// before the window, and alive as long as the process.
// Every method runs on a bridge call's own thread; `_lock` guards the shared
// tables and is held only for look-ups and updates.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "common/app_context.h"
#include "common/json.h"
#include "files/listing.h"
#include "web/bridge.h"
#include "web/ui_thread.h"
#include "web/web_window.h"

namespace zelmo {

class Api {
 public:
  Api(const AppContext& ctx, bool second_window, std::string html_path);

  // The window (or loopback server) and the window's thread, set once when
  // they exist. `ui` is null when there is no display.
  void attach(WebWindow* window, UiThread* ui);

  // Offers the page's methods through `bridge`.
  void register_methods(Bridge& bridge);

  const AppContext& ctx() const { return ctx_; }
  bool second_window() const { return second_window_; }
  const std::string& html_path() const { return html_path_; }
  WebWindow* window() const {
    std::lock_guard lock(_lock);
    return _window;
  }

  json get_settings() const;
  std::string jslog(const std::string& msg) const;

  // Runs `fn` on the window's thread and hands back its result, waiting at
  // most `wait` seconds; a failure of `fn` is raised here.
  json _on_ui(std::function<json()> fn, double wait = 5.0) const;

 private:
  AppContext ctx_;
  bool second_window_;
  std::string html_path_;
  WebWindow* _window = nullptr;
  UiThread* _ui = nullptr;
  // Guards `_pending`; held only for look-ups and updates, never while waiting.
  mutable std::mutex _lock;
  // Folder reads that timed out and still hang, by folder key.
  mutable PendingReads _pending;
};

}  // namespace zelmo
