#include "app/api.h"

#include <stdexcept>

#include "app/methods/clipboard.h"
#include "app/methods/drag_out.h"
#include "app/methods/favorites.h"
#include "app/methods/files.h"
#include "app/methods/open.h"
#include "app/methods/recent.h"
#include "app/methods/settings.h"
#include "common/deadline.h"

namespace zelmo {

Api::Api(const AppContext& ctx, bool second_window, std::string html_path)
    : ctx_(ctx), second_window_(second_window), html_path_(std::move(html_path)) {}

void Api::attach(WebWindow* window, UiThread* ui) {
  std::lock_guard lock(lock_);
  window_ = window;
  ui_ = ui;
}

json Api::_on_ui(std::function<json()> fn, std::string_view what, double wait) const {
  UiThread* ui;
  {
    std::lock_guard lock(lock_);
    ui = ui_;
  }
  const Starter post = [ui](std::function<void()> task) { return ui && ui->post(std::move(task)); };
  Waited<json> done =
      wait_with_limit<json>(post, std::move(fn), std::chrono::duration<double>(wait));
  if (done.end == WaitEnd::not_started)
    throw std::runtime_error("画面がないため、この操作はできません");
  if (done.end == WaitEnd::timed_out)
    throw std::runtime_error(std::string(what) + "の応答がありません");
  return std::move(*done.value);
}

void Api::register_methods(Bridge& bridge) {
  register_settings_methods(bridge, ctx_, second_window_);
  register_favorite_methods(bridge, ctx_);
  register_recent_methods(bridge, ctx_);
  register_file_methods(bridge, ctx_, pending_);
  register_open_methods(bridge, ctx_);
  register_clipboard_methods(bridge, ctx_, [this](std::function<json()> fn) {
    return _on_ui(std::move(fn), "クリップボード");
  });
  register_drag_out(bridge, ctx_, [this] { return window(); });
}

}  // namespace zelmo
