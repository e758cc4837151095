/*
 * Builds the record the page starts from and takes the page's log lines. One read of the settings
 * file feeds the settings, the favourites and the problem text, so all three describe the same
 * state of the file. Many values pass straight through; others, such as the start folder, the lock
 * marks and the label style, are first reduced to what the page needs.
 */
#include "app/methods/settings.h"

#include <string>

#include "app/menu_top.h"
#include "app/methods/favorites.h"
#include "app/version.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/settings.h"
#include "files/drives.h"
#include "web/bind.h"

namespace zelmo {

json settings_record(const AppContext& ctx, bool second_window) {
  const IniResult ini = read_ini(ctx);
  const Settings& s = ini.settings;
  const std::string home = profile_folder();

  json tools = json::array();
  for (const Tool& t : s.tools) tools.push_back(t.name);
  // Parallel lists: position i in both is the same entry, and shell_invoke takes that position as
  // its index.
  json shellmenu = json::array();
  json shellmenu_lock = json::array();
  const std::string lock_top = _menu_top(s.lock_item);
  for (const ShellMenuEntry& e : s.shellmenu) {
    shellmenu.push_back(e.name);
    // Compared by top menu: "InfoCage FileShell(&I) > 解除" matches the lock item "InfoCage
    // FileShell > 解除", while "7-Zip > 開く" does not.
    shellmenu_lock.push_back(_menu_top(e.item) == lock_top);
  }

  json out;
  out["start"] = s.start_folder.empty() ? home : expand(ctx, s.start_folder);
  out["second_window"] = second_window;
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
  // Case and outer spaces are ignored: " ICON " gives icon, and any other text gives full.
  out["bar_label"] = to_lower(trim(s.bar_label)) == "icon" ? "icon" : "full";
  out["theme"] = s.theme;
  out["bg"] = s.bg;
  out["bar"] = s.bar;
  out["title_color"] = _title_value(s.title_color);
  out["version"] = version_text();
  out["ini"] = path_to_utf8(ini_path(ctx));
  // Of our own: why the settings file was not read cleanly, for the page's bar.
  out["ini_problem"] = ini.problem;
  return out;
}

void register_settings_methods(Bridge& bridge, const AppContext& ctx, bool second_window) {
  bridge.add("get_settings",
             bind_method([ctx, second_window] { return settings_record(ctx, second_window); }));
  bridge.add("jslog", bind_method([ctx](const std::string& msg) {
               ctx.log("[js] " + msg);
               return "";
             }));
}

}  // namespace zelmo
