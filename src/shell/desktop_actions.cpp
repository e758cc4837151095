/*
 * Finds desktop-entry files in the XDG data folders and turns those that fit the selected items
 * into menu entries. service_menus() and file_manager_actions() take the same path:
 * definition_files() picks the files, read_definition() parses each, and service_menu_for() or
 * file_manager_action_for() checks the conditions and builds the result. Both rest on
 * type_matches() but differ on failure: a service menu that does not fit disappears, while an
 * action whose profiles all fail stays as a grey entry. No state is kept, so each call reads the
 * folders again.
 */
#include "shell/desktop_actions.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "common/environment.h"
#include "common/file_io.h"
#include "common/paths.h"
#include "common/text.h"
#include "shell/menu_names.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

bool same_type(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

std::string_view major_of(std::string_view type) { return type.substr(0, type.find('/')); }

// An empty list matches nothing: a service menu without types is never shown, and one without
// excluded types excludes nothing.
bool any_matches(const std::vector<std::string>& patterns, const ActionItem& item,
                 const TypeIsA& is_a) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return type_matches(p, item, is_a); });
}

// Positive and "!"-negated patterns of a profile: an item passes when it
// matches one positive pattern (or there is none) and no negated one.
template <typename Test>
bool passes_filters(const std::vector<std::string>& patterns, Test test) {
  bool any_positive = false, positive_hit = false;
  for (const std::string& raw : patterns) {
    const std::string p = trim(raw);
    if (p.empty()) continue;
    if (p.front() == '!') {
      if (test(trim(std::string_view(p).substr(1)))) return false;
    } else {
      any_positive = true;
      if (!positive_hit && test(p)) positive_hit = true;
    }
  }
  return !any_positive || positive_hit;
}

// One profile of a file-manager action holds for every item.
bool profile_holds(const KeyFile::Group& g, const std::vector<ActionItem>& items,
                   const TypeIsA& is_a) {
  // A missing count means at least one item, so an empty selection fails here.
  const std::optional<std::string> count = KeyFile::value(g, "SelectionCount");
  if (!count_matches(count.value_or(">0"), items.size())) return false;
  std::vector<std::string> types = KeyFile::list(g, "MimeTypes");
  std::vector<std::string> names = KeyFile::list(g, "Basenames");
  const bool match_case = KeyFile::boolean(g, "Matchcase", true);
  for (const ActionItem& item : items) {
    if (!passes_filters(types, [&](std::string_view p) { return type_matches(p, item, is_a); }))
      return false;
    const std::string base = base_name(item.path, PathStyle::posix);
    if (!passes_filters(names,
                        [&](std::string_view p) { return name_matches(p, base, match_case); }))
      return false;
  }
  return true;
}

// A count as written in a definition; nothing for anything but a whole
// number that is not negative.
std::optional<std::size_t> whole(std::string_view text) {
  const std::optional<std::int64_t> n = parse_int(text);
  if (!n || *n < 0) return std::nullopt;
  return static_cast<std::size_t>(*n);
}

// KDE's count keys: a list of the allowed counts, a minimum, a maximum.
bool kde_count_fits(const KeyFile::Group& g, std::size_t count) {
  // An entry that is no whole number equals no count, so a list of nothing but such entries fits
  // no selection; a bound that whole() cannot read is not applied.
  const std::vector<std::string> allowed = KeyFile::list(g, "X-KDE-RequiredNumberOfUrls");
  if (!allowed.empty() && std::none_of(allowed.begin(), allowed.end(),
                                       [&](const std::string& a) { return whole(a) == count; }))
    return false;
  const std::optional<std::size_t> min =
      whole(KeyFile::value(g, "X-KDE-MinNumberOfUrls").value_or(""));
  const std::optional<std::size_t> max =
      whole(KeyFile::value(g, "X-KDE-MaxNumberOfUrls").value_or(""));
  return (!min || count >= *min) && (!max || count <= *max);
}

// Nothing when read_file() yields nothing or throws FileError; other exceptions pass through to
// the caller.
std::optional<KeyFile> read_definition(const fs::path& file) {
  try {
    if (std::optional<std::string> bytes = read_file(file)) return KeyFile::parse(*bytes);
  } catch (const FileError&) {
    // Another user's unreadable definition hides only itself.
  }
  return std::nullopt;
}

}  // namespace

bool type_matches(std::string_view pattern, const ActionItem& item, const TypeIsA& is_a) {
  const std::string p = ascii_lower(trim(pattern));
  if (p == "all/all" || p == "*" || p == "*/*") return true;
  if (p == "all/allfiles") return !item.folder;
  if (p.size() > 2 && p.ends_with("/*")) return same_type(major_of(item.type), major_of(p));
  if (same_type(item.type, p)) return true;
  // The function may be empty, and calling an empty std::function would throw.
  return is_a && is_a(item.type, p);
}

bool name_matches(std::string_view pattern, std::string_view name, bool match_case) {
  const std::string p = match_case ? std::string(pattern) : to_lower(pattern);
  const std::string n = match_case ? std::string(name) : to_lower(name);
  return wildcard_match(to_utf32(p), to_utf32(n), true);
}

bool count_matches(std::string_view condition, std::size_t count) {
  const std::string c = trim(condition);
  if (c.empty()) return true;
  const char op = c.front();
  const std::optional<std::size_t> n = whole(std::string_view(c).substr(1));
  // Unreadable conditions count as met: >1 with three items compares 3 > 1, but ~2 or =x is true
  // for any count.
  if ((op != '=' && op != '<' && op != '>') || !n) return true;
  return op == '=' ? count == *n : op == '<' ? count < *n : count > *n;
}

std::optional<ServiceMenu> service_menu_for(const KeyFile& file,
                                            const std::vector<ActionItem>& items,
                                            const TypeIsA& is_a) {
  const KeyFile::Group* entry = file.group("Desktop Entry");
  if (!entry || items.empty() || KeyFile::boolean(*entry, "Hidden", false)) return std::nullopt;
  const std::vector<std::string> types = KeyFile::list(*entry, "MimeType");
  const std::vector<std::string> excluded = KeyFile::list(*entry, "ExcludeMimeType");
  for (const ActionItem& item : items)
    if (!any_matches(types, item, is_a) || any_matches(excluded, item, is_a)) return std::nullopt;
  if (!kde_count_fits(*entry, items.size())) return std::nullopt;

  ServiceMenu menu;
  menu.submenu = KeyFile::localized(*entry, "X-KDE-Submenu").value_or("");
  for (const std::string& id : KeyFile::list(*entry, "Actions")) {
    if (id == "_SEPARATOR_") {
      DesktopAction separator;
      separator.separator = true;
      menu.actions.push_back(std::move(separator));
      continue;
    }
    const KeyFile::Group* action = file.group("Desktop Action " + id);
    // A missing group, NoDisplay or an empty name drops only this entry; a missing Exec keeps it,
    // with an empty command.
    if (!action || KeyFile::boolean(*action, "NoDisplay", false)) continue;
    std::optional<std::string> name = KeyFile::localized(*action, "Name");
    if (!name || name->empty()) continue;
    menu.actions.push_back(
        DesktopAction{.name = *name, .exec = KeyFile::value(*action, "Exec").value_or("")});
  }
  // When the real entries were all dropped, the separators left over would make an empty menu.
  const bool any = std::any_of(menu.actions.begin(), menu.actions.end(),
                               [](const DesktopAction& a) { return !a.separator; });
  if (!any) return std::nullopt;
  return menu;
}

std::optional<DesktopAction> file_manager_action_for(const KeyFile& file,
                                                     const std::vector<ActionItem>& items,
                                                     const TypeIsA& is_a) {
  const KeyFile::Group* entry = file.group("Desktop Entry");
  if (!entry) return std::nullopt;
  // Missing keys favour the action: Type counts as Action, Enabled and TargetContext as true,
  // Hidden as false.
  const std::string type = KeyFile::value(*entry, "Type").value_or("Action");
  if (type != "Action" || !KeyFile::boolean(*entry, "Enabled", true) ||
      KeyFile::boolean(*entry, "Hidden", false) || !KeyFile::boolean(*entry, "TargetContext", true))
    return std::nullopt;
  std::optional<std::string> name = KeyFile::localized(*entry, "Name");
  if (!name || name->empty()) return std::nullopt;

  // The first profile whose conditions hold gives the command; an action
  // without profiles keeps its conditions and command in its own group.
  std::vector<const KeyFile::Group*> profiles;
  for (const std::string& id : KeyFile::list(*entry, "Profiles"))
    if (const KeyFile::Group* g = file.group("X-Action-Profile " + id)) profiles.push_back(g);
  // The test is for the key, not for the profiles found: when Profiles names only groups that do
  // not exist, the list stays empty and the action ends up grey rather than falling back to its
  // own group.
  if (!entry->contains("Profiles")) profiles.push_back(entry);
  DesktopAction action;
  action.name = *name;
  // Grey until a profile fits, so a grey action has an empty exec.
  action.grey = true;
  for (const KeyFile::Group* g : profiles) {
    std::optional<std::string> exec = KeyFile::value(*g, "Exec");
    // A profile without a command is passed over even if its conditions hold, and a later one may
    // still serve.
    if (!exec || trim(*exec).empty() || !profile_holds(*g, items, is_a)) continue;
    action.exec = *exec;
    action.grey = false;
    break;
  }
  return action;
}

std::vector<fs::path> xdg_data_folders(const std::optional<std::string>& data_home,
                                       const std::optional<std::string>& home,
                                       const std::optional<std::string>& data_dirs) {
  std::vector<fs::path> out;
  // A relative data_home counts as missing and home is tried; if neither is absolute, the list
  // starts with the data_dirs part.
  if (data_home && is_absolute(*data_home, PathStyle::posix))
    out.push_back(path_from_utf8(*data_home));
  else if (home && is_absolute(*home, PathStyle::posix))
    out.push_back(path_from_utf8(*home) / ".local" / "share");
  const std::string dirs =
      data_dirs && !trim(*data_dirs).empty() ? *data_dirs : "/usr/local/share:/usr/share";
  // Splits at the colons: /a::/b gives /a, an empty part and /b, and the absolute test drops the
  // empty one. When no colon is left, the end is set to dirs.size(), so the next start lies past
  // it and the loop stops.
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t colon = dirs.find(':', at);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string dir = dirs.substr(at, colon - at);
    if (is_absolute(dir, PathStyle::posix)) out.push_back(path_from_utf8(dir));
    at = colon + 1;
  }
  return out;
}

std::vector<fs::path> xdg_data_folders() {
  const auto set = [](std::string_view name) {
    std::optional<std::string> v = env_value(name);
    return v && !v->empty() ? v : std::nullopt;
  };
  return xdg_data_folders(set("XDG_DATA_HOME"), set("HOME"), set("XDG_DATA_DIRS"));
}

std::vector<fs::path> definition_files(const std::vector<fs::path>& data_folders,
                                       const std::vector<std::string>& subfolders) {
  // The map does two jobs: its keys sort the result by file name, and a taken name blocks later
  // ones. Data folders are the outer loop, so an earlier folder wins whichever subfolder holds the
  // file.
  std::map<std::string, fs::path> by_name;
  for (const fs::path& folder : data_folders)
    for (const std::string& sub : subfolders) {
      std::error_code ec;
      // A missing folder sets ec instead of throwing and is skipped; an error while stepping ends
      // only this folder.
      fs::directory_iterator it(folder / path_from_utf8(sub), ec);
      for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = path_to_utf8(it->path().filename());
        if (!name.ends_with(".desktop") || by_name.count(name)) continue;
        std::error_code kind_ec;
        // Tested before the name is taken, so a directory called x.desktop does not hide a file of
        // that name further on.
        if (!it->is_regular_file(kind_ec)) continue;
        by_name.emplace(name, it->path());
      }
    }
  std::vector<fs::path> out;
  for (auto& [name, path] : by_name) out.push_back(std::move(path));
  return out;
}

std::vector<ServiceMenu> service_menus(const std::vector<fs::path>& data_folders,
                                       const std::vector<ActionItem>& items, const TypeIsA& is_a) {
  std::vector<ServiceMenu> out;
  // Both subfolders go into one call so that a file in kio/servicemenus hides one of the same name
  // in kservices5/ServiceMenus of the same data folder.
  for (const fs::path& f :
       definition_files(data_folders, {"kio/servicemenus", "kservices5/ServiceMenus"}))
    if (std::optional<KeyFile> file = read_definition(f))
      if (std::optional<ServiceMenu> menu = service_menu_for(*file, items, is_a))
        out.push_back(std::move(*menu));
  return out;
}

std::vector<DesktopAction> file_manager_actions(const std::vector<fs::path>& data_folders,
                                                const std::vector<ActionItem>& items,
                                                const TypeIsA& is_a) {
  std::vector<DesktopAction> out;
  // Grey actions are kept in the list; only definitions that give no action are left out.
  for (const fs::path& f : definition_files(data_folders, {"file-manager/actions"}))
    if (std::optional<KeyFile> file = read_definition(f))
      if (std::optional<DesktopAction> action = file_manager_action_for(*file, items, is_a))
        out.push_back(std::move(*action));
  return out;
}

}  // namespace zelmo
