// The Linux desktop's context menu, as its file managers make it: first the
// applications GIO offers for the items' content type, in a submenu
// "プログラムから開く", then KDE's service menus, then the file-manager
// actions of the GNOME family. Definitions are read afresh for every menu,
// so an action installed while the program runs shows at the next right click.
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

#include "common/os_names.h"
#include "shell/desktop_actions.h"
#include "shell/desktop_exec.h"
#include "shell/shell_menu.h"
#include "shell/tree_menu.h"

namespace zelmo {
namespace {

using AppRef = std::shared_ptr<GAppInfo>;

AppRef adopt(GAppInfo* app) {
  return AppRef(app, [](GAppInfo* a) { g_object_unref(a); });
}

// The content type GIO reads for the item (a link's target's, else the
// link's own); unknown content counts as plain bytes.
std::string content_type(const std::string& path) {
  GFile* file = g_file_new_for_path(text_to_os_name(path).c_str());
  std::string type;
  for (GFileQueryInfoFlags flags : {G_FILE_QUERY_INFO_NONE, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS}) {
    GFileInfo* info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, flags, nullptr, nullptr);
    if (!info) continue;
    if (const char* t = g_file_info_get_content_type(info)) type = t;
    g_object_unref(info);
    if (!type.empty()) break;
  }
  g_object_unref(file);
  return type.empty() ? "application/octet-stream" : type;
}

bool gio_is_a(std::string_view type, std::string_view super) {
  return g_content_type_is_a(std::string(type).c_str(), std::string(super).c_str());
}

bool same_app(const AppRef& a, const AppRef& b) { return g_app_info_equal(a.get(), b.get()); }

// The applications GIO offers for one type, its default first. The default
// is added when the type's list lacks it: GIO lists only the applications of
// folders whose type index is up to date, but honours a default set by name.
std::vector<AppRef> applications_for_type(const std::string& type) {
  std::vector<AppRef> apps;
  if (GAppInfo* def = g_app_info_get_default_for_type(type.c_str(), FALSE))
    apps.push_back(adopt(def));
  GList* all = g_app_info_get_all_for_type(type.c_str());
  for (GList* l = all; l; l = l->next) {
    AppRef app = adopt(G_APP_INFO(g_object_ref(l->data)));
    if (apps.empty() || !same_app(apps.front(), app)) apps.push_back(std::move(app));
  }
  g_list_free_full(all, g_object_unref);
  return apps;
}

// The applications that open every item's type, in the first item's order.
std::vector<AppRef> applications_for(const std::vector<ActionItem>& items) {
  if (items.empty()) return {};
  std::vector<AppRef> apps = applications_for_type(items.front().type);
  for (std::size_t i = 1; i < items.size() && !apps.empty(); ++i) {
    if (items[i].type == items[i - 1].type) continue;
    const std::vector<AppRef> found = applications_for_type(items[i].type);
    std::erase_if(apps, [&](const AppRef& a) {
      return std::none_of(found.begin(), found.end(),
                          [&](const AppRef& f) { return same_app(a, f); });
    });
  }
  return apps;
}

std::string launch(const AppRef& app, const std::vector<std::string>& paths) {
  GList* files = nullptr;
  for (const std::string& p : paths)
    files = g_list_append(files, g_file_new_for_path(text_to_os_name(p).c_str()));
  GError* err = nullptr;
  const gboolean ok = g_app_info_launch(app.get(), files, nullptr, &err);
  g_list_free_full(files, g_object_unref);
  if (ok) return "";
  std::string text = err && err->message ? err->message : "起動できませんでした";
  if (err) g_error_free(err);
  return text;
}

class DesktopMenuProvider : public MenuProvider {
 public:
  std::unique_ptr<BuiltMenu> build(const std::vector<std::string>& paths) override {
    std::vector<ActionItem> items;
    for (const std::string& p : paths) {
      struct stat st {};
      if (::lstat(text_to_os_name(p).c_str(), &st) != 0)
        throw ShellMenuError(paths.size() == 1 ? "パスを解釈できません hr=0x80070002: " + p
                                               : "パスを解釈できません: " + p);
      ActionItem item;
      item.path = p;
      item.type = content_type(p);
      item.folder = item.type == "inode/directory";
      items.push_back(std::move(item));
    }

    auto menu = std::make_unique<TreeMenu>();
    TreeMenu::Node& top = menu->root();
    TreeMenu::Node& open_with = menu->add_submenu(top, "プログラムから開く");
    for (const AppRef& app : applications_for(items)) {
      const char* name = g_app_info_get_display_name(app.get());
      if (!name || !*name) continue;
      menu->add_command(open_with, name, [app, paths] { return launch(app, paths); });
    }
    menu->drop_if_empty(top, open_with);

    const std::vector<std::filesystem::path> folders = xdg_data_folders();
    const auto add_actions = [&](TreeMenu::Node& parent, const std::vector<DesktopAction>& list) {
      for (const DesktopAction& a : list) {
        if (a.separator) {
          menu->add_separator(parent);
          continue;
        }
        menu->add_command(
            parent, a.name, [exec = a.exec, paths] { return start_exec(exec, paths); }, a.grey);
      }
    };
    // Service menus of one submenu name share that submenu, as in Dolphin.
    std::map<std::string, TreeMenu::Node*> submenus;
    const std::vector<ServiceMenu> services = service_menus(folders, items, gio_is_a);
    if (!services.empty() && !top.children.empty()) menu->add_separator(top);
    for (const ServiceMenu& s : services) {
      TreeMenu::Node* parent = &top;
      if (!s.submenu.empty()) {
        TreeMenu::Node*& sub = submenus[s.submenu];
        if (!sub) sub = &menu->add_submenu(top, s.submenu);
        parent = sub;
      }
      add_actions(*parent, s.actions);
    }
    const std::vector<DesktopAction> actions = file_manager_actions(folders, items, gio_is_a);
    if (!actions.empty() && !top.children.empty()) menu->add_separator(top);
    add_actions(top, actions);
    return menu;
  }
};

}  // namespace

std::unique_ptr<MenuProvider> make_desktop_menu_provider() {
  return std::make_unique<DesktopMenuProvider>();
}

}  // namespace zelmo
