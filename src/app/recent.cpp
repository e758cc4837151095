/*
 * Keeps the list in its text file alone and reads it afresh for each operation. An addition or
 * removal reads the entries, drops those with the given path's key and writes the whole file back,
 * which also discards comments, blank lines and duplicates. A failed read counts as an empty list
 * and a failed write is only logged, so neither reaches the caller as an exception.
 */
#include "app/recent.h"

#include <mutex>
#include <set>

#include "common/file_io.h"
#include "common/lines.h"
#include "common/text.h"
#include "config/settings.h"

namespace zelmo {
namespace {

std::mutex _recent_lock;

std::filesystem::path recent_path(const AppContext& ctx) { return ctx.data_file(RECENT_FILE_NAME); }

void write_list(const AppContext& ctx, const std::vector<std::string>& paths) {
  try {
    write_file_atomic(recent_path(ctx), join_lines(paths, "\r\n"));
  } catch (const FileError& e) {
    ctx.log(std::string("[recent] 書けません: ") + e.what());
  }
}

std::vector<std::string> without(std::vector<std::string> paths, const std::string& key) {
  std::erase_if(paths,
                [&](const std::string& p) { return recent_key(p, NATIVE_PATH_STYLE) == key; });
  return paths;
}

}  // namespace

std::string recent_key(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) {
    // Only trailing slashes go: "/a//" gives "/a", and the root "/" gives an empty key.
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    return std::string(path.substr(0, end));
  }
  return replace_all(to_lower(strip_trailing_separators(path)), "/", "\\");
}

std::vector<std::string> recent_list(const AppContext& ctx) {
  std::optional<std::string> bytes;
  try {
    bytes = read_file(recent_path(ctx));
  } catch (const FileError&) {
    return {};
  }
  if (!bytes) return {};
  std::string_view text = strip_bom(*bytes);
  if (!is_valid_utf8(text)) return {};
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& line : split_lines(text)) {
    std::string p = trim(line);
    if (p.empty() || p[0] == ';' || p[0] == '#') continue;
    // The key decides whether a line is a duplicate, but the first spelling is what is kept.
    if (seen.insert(recent_key(p, NATIVE_PATH_STYLE)).second) out.push_back(p);
  }
  return out;
}

bool recent_add(const AppContext& ctx, const std::string& path) {
  const std::int64_t limit = read_ini(ctx).settings.recent_max;
  // With a limit of 0 the file is left exactly as it is.
  if (limit == 0 || path.empty()) return true;
  // Held from reading to writing; otherwise two additions could start from the same list and the
  // later write would drop the other's entry. The mutex is not recursive, so recent_list must not
  // lock it.
  std::lock_guard lock(_recent_lock);
  std::vector<std::string> paths = without(recent_list(ctx), recent_key(path, NATIVE_PATH_STYLE));
  paths.insert(paths.begin(), path);
  if (paths.size() > static_cast<size_t>(limit)) paths.resize(static_cast<size_t>(limit));
  write_list(ctx, paths);
  return true;
}

std::vector<std::string> recent_remove(const AppContext& ctx, const std::string& path) {
  std::lock_guard lock(_recent_lock);
  std::vector<std::string> paths = without(recent_list(ctx), recent_key(path, NATIVE_PATH_STYLE));
  write_list(ctx, paths);
  return paths;
}

std::vector<std::string> recent_clear(const AppContext& ctx) {
  std::lock_guard lock(_recent_lock);
  write_list(ctx, {});
  return {};
}

}  // namespace zelmo
