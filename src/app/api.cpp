#include "app/api.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/methods/favorites.h"
#include "app/menu_top.h"
#include "app/recent.h"
#include "config/settings.h"
#include "config/expand.h"
#include "app/version.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/text.h"
#include "app/methods/clipboard.h"
#include "files/delete_permanently.h"
#include "app/methods/drag_out.h"
#include "files/drives.h"
#include "files/file_ops.h"
#include "files/folder_size.h"
#include "app/methods/open.h"

namespace zelmo {

Api::Api(const AppContext& ctx, bool second_window, std::string html_path)
    : ctx_(ctx), second_window_(second_window), html_path_(std::move(html_path)) {}

void Api::attach(WebWindow* window, UiThread* ui) {
  std::lock_guard lock(_lock);
  _window = window;
  _ui = ui;
}

json Api::get_settings() const {
  const IniResult ini = read_ini(ctx_);
  const Settings& s = ini.settings;
  const std::string home = profile_folder();

  json tools = json::array();
  for (const Tool& t : s.tools) tools.push_back(t.name);
  json shellmenu = json::array();
  json shellmenu_lock = json::array();
  const std::string lock_top = _menu_top(s.lock_item);
  for (const ShellMenuEntry& e : s.shellmenu) {
    shellmenu.push_back(e.name);
    shellmenu_lock.push_back(_menu_top(e.item) == lock_top);
  }

  json out;
  out["start"] = s.start_folder.empty() ? home : expand(ctx_, s.start_folder);
  out["second_window"] = second_window_;
  out["favorites"] = favorites_json(ini.favorites);
  out["drives"] = drives();
  out["home"] = home;
  out["timeout"] = s.timeout_sec;
  out["show_hidden"] = s.show_hidden;
  out["tools"] = tools;
  out["shellmenu"] = shellmenu;
  out["lock_mode"] = s.lock_mode;
  out["lock_max"] = s.lock_max;
  out["lock_ui"] = s.lock_ui;
  out["shellmenu_lock"] = shellmenu_lock;
  out["middle_front"] = s.middle_click == "front";
  out["lnk_folder"] = s.lnk_folder;
  out["recent_max"] = s.recent_max;
  out["auto_refresh_sec"] = s.auto_refresh_sec;
  out["preview"] = s.preview;
  out["preview_width"] = s.preview_width;
  out["bar_label"] = to_lower(trim(s.bar_label)) == "icon" ? "icon" : "full";
  out["theme"] = s.theme;
  out["bg"] = s.bg;
  out["bar"] = s.bar;
  out["title_color"] = _title_value(s.title_color);
  out["version"] = version_text();
  out["ini"] = path_to_utf8(ini_path(ctx_));
  return out;
}

std::string Api::jslog(const std::string& msg) const {
  ctx_.log("[js] " + msg);
  return "";
}

json Api::_on_ui(std::function<json()> fn, double wait) const {
  UiThread* ui;
  {
    std::lock_guard lock(_lock);
    ui = _ui;
  }
  // Shared with the posted work, which may finish after we stopped waiting.
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    json result;
    std::exception_ptr error;
  };
  auto state = std::make_shared<State>();
  bool posted = ui && ui->post([state, fn = std::move(fn)] {
    json r;
    std::exception_ptr e;
    try {
      r = fn();
    } catch (...) {
      e = std::current_exception();
    }
    std::lock_guard lock(state->m);
    state->result = std::move(r);
    state->error = e;
    state->done = true;
    state->cv.notify_all();
  });
  if (!posted) throw std::runtime_error("画面がないため、この操作はできません");
  std::unique_lock lock(state->m);
  if (!state->cv.wait_for(lock, std::chrono::duration<double>(wait), [&] { return state->done; }))
    throw std::runtime_error("クリップボードの応答がありません");
  if (state->error) std::rethrow_exception(state->error);
  return state->result;
}

void Api::register_methods(Bridge& bridge) {
  bridge.add("get_settings", [this](const json&) { return get_settings(); });
  bridge.add("jslog", [this](const json& a) { return json(jslog(arg_string(a, 0))); });

  bridge.add("add_favorite", [this](const json& a) {
    return add_favorite(ctx_, arg_string(a, 0), arg_string(a, 1));
  });
  bridge.add("rename_favorite", [this](const json& a) {
    return rename_favorite(ctx_, arg_int(a, 0, -1), arg_string(a, 1), arg_string(a, 2));
  });
  bridge.add("remove_favorite", [this](const json& a) {
    return remove_favorite(ctx_, arg_int(a, 0, -1), arg_string(a, 1));
  });

  bridge.add("recent_list", [this](const json&) { return json(recent_list(ctx_)); });
  bridge.add("recent_add", [this](const json& a) { return json(recent_add(ctx_, arg_string(a, 0))); });
  bridge.add("recent_remove",
             [this](const json& a) { return json(recent_remove(ctx_, arg_string(a, 0))); });
  bridge.add("recent_clear", [this](const json&) { return json(recent_clear(ctx_)); });

  bridge.add("list_dir", [this](const json& a) {
    return list_dir(ctx_, _lock, _pending, arg_string(a, 0), arg_json(a, 1));
  });
  bridge.add("get_folder_size",
             [this](const json& a) { return get_folder_size(ctx_, arg_string(a, 0)); });

  bridge.add("make_folder", [](const json& a) {
    return json(make_folder(arg_string(a, 0), arg_string(a, 1)));
  });
  bridge.add("rename", [](const json& a) {
    return json(rename_item(arg_string(a, 0), arg_string(a, 1)));
  });
  bridge.add("paste_conflicts", [](const json& a) {
    return paste_conflicts(arg_strings(a, 0), arg_string(a, 1));
  });
  bridge.add("paste", [this](const json& a) {
    return paste(ctx_, arg_strings(a, 0), arg_string(a, 1), arg_string(a, 2, "copy"),
                 arg_string(a, 3, "rename"));
  });
  bridge.add("delete", [this](const json& a) { return json(delete_items(ctx_, arg_strings(a, 0))); });
  bridge.add("delete_permanently",
             [this](const json& a) { return json(delete_permanently(ctx_, arg_strings(a, 0))); });
  add_open_methods(bridge, ctx_);
  register_clipboard_methods(bridge, ctx_,
                             [this](std::function<json()> fn) { return _on_ui(std::move(fn)); });
  register_drag_out(bridge, ctx_, [this] { return window(); });
}

}  // namespace zelmo
