// The context-menu entries that desktops define in desktop-entry files: KDE's
// service menus (kio/servicemenus, kservices5/ServiceMenus) and the
// file-manager actions of Nautilus, Caja and Nemo (file-manager/actions),
// read from the XDG data folders, with their conditions checked against the
// selected items and their Exec lines turned into argument lists.
// Used by the Linux menu provider; pure text rules apart from reading the
// definition files; any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/key_file.h"

namespace zelmo {

// One selected item as the conditions see it.
struct ActionItem {
  std::string path;  // full path, as text
  std::string type;  // content type ("text/plain", "inode/directory")
  bool folder = false;
};

// Whether `type` is `super` or one of its kinds (text/x-csrc is text/plain).
// Without one, types match only when equal (ignoring ASCII case).
using TypeIsA = std::function<bool(std::string_view type, std::string_view super)>;

// One type pattern of a definition against one item: "all/all", "*" and
// "*/*" take anything, "all/allfiles" any file but no folder, "image/*" any
// type of that major kind, any other type its own kinds.
bool type_matches(std::string_view pattern, const ActionItem& item, const TypeIsA& is_a);

// A shell-style name pattern ("*" any run, "?" one character, by code point).
bool name_matches(std::string_view pattern, std::string_view name, bool match_case);

// A condition "=n", "<n" or ">n" on the number of items; true when unreadable.
bool count_matches(std::string_view condition, std::size_t count);

// A menu entry made from a definition.
struct DesktopAction {
  std::string name;  // as shown, accelerator mark included
  std::string exec;  // the Exec line, escapes undone
  bool separator = false;
  bool grey = false;
};

// The entries of one service menu, all under `submenu` (top level when empty).
struct ServiceMenu {
  std::string submenu;
  std::vector<DesktopAction> actions;
};

// A service menu's entries for the items, or nothing when it is hidden: KDE
// shows it only when every item matches one of its types (and none of its
// excluded ones) and the count fits.
std::optional<ServiceMenu> service_menu_for(const KeyFile& file,
                                            const std::vector<ActionItem>& items,
                                            const TypeIsA& is_a);

// A file-manager action for the items, or nothing when it is not offered at
// all (disabled, hidden, not for the context menu, no name). An action whose
// profiles all fail for the items is offered grey.
std::optional<DesktopAction> file_manager_action_for(const KeyFile& file,
                                                     const std::vector<ActionItem>& items,
                                                     const TypeIsA& is_a);

// The XDG data folders, most important first: `data_home` (else
// `home`/.local/share), then each of `data_dirs` (else /usr/local/share and
// /usr/share). Relative folders are ignored, as the XDG rules say.
std::vector<std::filesystem::path> xdg_data_folders(const std::optional<std::string>& data_home,
                                                    const std::optional<std::string>& home,
                                                    const std::optional<std::string>& data_dirs);
// The same from this process's environment, read now.
std::vector<std::filesystem::path> xdg_data_folders();

// The *.desktop files below `subfolders` of each data folder, by file name; a
// name found earlier hides the same name in later places.
std::vector<std::filesystem::path> definition_files(
    const std::vector<std::filesystem::path>& data_folders,
    const std::vector<std::string>& subfolders);

// All service menus and file-manager actions for the items, definition files
// in file-name order; unreadable files are left out.
std::vector<ServiceMenu> service_menus(const std::vector<std::filesystem::path>& data_folders,
                                       const std::vector<ActionItem>& items, const TypeIsA& is_a);
std::vector<DesktopAction> file_manager_actions(
    const std::vector<std::filesystem::path>& data_folders, const std::vector<ActionItem>& items,
    const TypeIsA& is_a);

}  // namespace zelmo
