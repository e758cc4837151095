/*
 * Builds the icon records the file list asks for, by extension or by item name. An item request
 * expands the folder, collects the shortcuts among the acceptable names, resolves them in one
 * batch and then walks the names again to join target and icon. Both passes must apply the same
 * limit, the same checks and the same joined path, because that path is the key into the batch's
 * result.
 */
#include "app/methods/icons.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "common/file_io.h"
#include "common/paths.h"
#include "common/text.h"
#include "config/expand.h"
#include "files/lnk_target.h"
#include "icons/shell_icon.h"
#include "web/bind.h"

namespace zelmo {

namespace {

// The page sends names from a listing of the folder; anything that would
// lead out of it is not one.
bool is_plain_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string::npos) return false;
  // On Windows a backslash also separates folders, and a colon can introduce a drive or a stream;
  // elsewhere both are ordinary characters in a file name.
  return NATIVE_PATH_STYLE != PathStyle::windows || name.find_first_of("\\:") == std::string::npos;
}

bool is_existing_folder(const std::string& path) {
  std::error_code ec;
  // The error code overload makes an unreadable path count as no folder instead of throwing.
  return !path.empty() && std::filesystem::is_directory(path_from_utf8(path), ec);
}

}  // namespace

json ext_icons_json(const AppContext& ctx, const std::vector<std::string>& exts, long long size) {
  json out = json::object();
  // The limit counts entries, not members: 300 entries with one repeat give 299.
  for (std::size_t i = 0; i < exts.size() && i < EXT_ICONS_MAX; ++i) {
    if (out.contains(exts[i])) continue;
    out[exts[i]] = ext_icon(ctx, exts[i], icon_size(size));
  }
  return out;
}

json lnk_icons_json(const AppContext& ctx, const std::string& folder,
                    const std::vector<std::string>& names, long long size) {
  const std::string base = expand(ctx, folder);
  // A folder that is not a full path would be taken from wherever the
  // program happens to run; its names are then read nowhere.
  const bool usable = path_from_utf8(base).is_absolute();
  const std::size_t count = std::min(names.size(), LNK_ICONS_MAX);
  std::vector<std::string> shortcuts;
  for (std::size_t i = 0; i < count; ++i) {
    if (!usable || !is_plain_name(names[i])) continue;
    const std::string path = join_path(base, names[i], NATIVE_PATH_STYLE);
    if (is_shortcut(path)) shortcuts.push_back(path);
  }
  const std::map<std::string, std::string> targets = lnk_targets(ctx, shortcuts);
  json out = json::object();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = names[i];
    if (out.contains(name)) continue;
    if (!usable || !is_plain_name(name)) {
      // A refused name still gets a record, so the page finds every name it asked about within the
      // limit.
      out[name] = {{"t", ""}, {"d", false}, {"img", ""}};
      continue;
    }
    const std::string path = join_path(base, name, NATIVE_PATH_STYLE);
    std::string target;
    // Items that are not shortcuts were never in the batch and keep an empty target, which also
    // makes "d" false.
    if (auto it = targets.find(path); it != targets.end()) target = it->second;
    out[name] = {{"t", target},
                 {"d", is_existing_folder(target)},
                 {"img", shell_icon(ctx, path, icon_size(size))}};
  }
  return out;
}

void register_icon_methods(Bridge& bridge, const AppContext& ctx) {
  // The context is captured by value, so the handler does not depend on the caller's reference.
  // ICON_SIZE stands in when the size is omitted.
  bridge.add("ext_icons",
             bind_method([ctx](const std::vector<std::string>& exts,
                               long long size) { return ext_icons_json(ctx, exts, size); },
                         static_cast<long long>(ICON_SIZE)));
  bridge.add("lnk_icons",
             bind_method([ctx](const std::string& folder, const std::vector<std::string>& names,
                               long long size) { return lnk_icons_json(ctx, folder, names, size); },
                         static_cast<long long>(ICON_SIZE)));
}

}  // namespace zelmo
