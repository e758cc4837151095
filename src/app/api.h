// The bridge object: puts the page's method modules together, registers them
// into the dispatcher and keeps what they share (the window, its thread, the
// folder reads that hang). Created once at start-up, before the window, and
// alive as long as the process.
// Methods run on their bridge calls' own threads; `lock_` guards the window
// and its thread and is held only to read or set them.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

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
  // they exist. `ui` is null when there is no display. A title-bar colour
  // the page asked for before then is painted now.
  void attach(WebWindow* window, UiThread* ui);

  // Offers the page's methods through `bridge`.
  void register_methods(Bridge& bridge);

  // Adds the FAQ tab's methods, whose dialogs show on the window's thread;
  // only called when the FAQ store could be set up.
  void attach_faq(Bridge& bridge);

  const AppContext& ctx() const { return ctx_; }
  bool second_window() const { return second_window_; }
  const std::string& html_path() const { return html_path_; }
  WebWindow* window() const {
    std::lock_guard lock(lock_);
    return window_;
  }

  // Runs `fn` on the window's thread and hands back its result, waiting at
  // most `wait` seconds; a failure of `fn` is raised here. A time-out fails
  // with "{what}の応答がありません", naming the operation that waited.
  json _on_ui(std::function<json()> fn, std::string_view what, double wait = 5.0) const;

 private:
  AppContext ctx_;
  bool second_window_;
  std::string html_path_;
  mutable std::mutex lock_;
  WebWindow* window_ = nullptr;
  UiThread* ui_ = nullptr;
  // Folder reads that timed out and still hang; shared with the calls.
  std::shared_ptr<PendingReads> pending_ = std::make_shared<PendingReads>();
};

}  // namespace zelmo
