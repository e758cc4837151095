/*
 * Serves icons from two in-memory maps and extracts only on a miss. `shell_icon` and `ext_icon`
 * settle the side and ask the one `IconCaches`, which looks up under `ICON_LOCK`, lets go,
 * extracts through `_shell_icon` under `ICON_API_LOCK`, then locks again to store. The two locks
 * are never held together, so a cached answer need not wait for a running extraction. A
 * `std::exception` from the extraction ends here as a log line and an empty answer.
 */
#include "icons/shell_icon.h"

#include <new>
#include <system_error>
#include <utility>

#include "common/file_io.h"
#include "common/paths.h"
#include "files/file_times.h"

namespace zelmo {

namespace {

// Shell and icon-theme calls are not made for concurrent use; one at a time.
std::mutex ICON_API_LOCK;

// The made-up name a type icon is asked for.
std::string made_up_name(const std::string& ext) {
  if (ext == "/") return "folder";
  return ext.empty() ? "x" : "x." + ext;
}

}  // namespace

int icon_size(long long asked) { return asked == ICON_SIZE_HIDPI ? ICON_SIZE_HIDPI : ICON_SIZE; }

std::string icon_error_kind(const std::exception& e) {
  // Derived types come before their bases: `IconError` and `system_error` are both
  // `runtime_error`s and would be logged as that if it were tested first.
  if (dynamic_cast<const IconError*>(&e)) return "IconError";
  if (dynamic_cast<const std::system_error*>(&e)) return "system_error";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "bad_alloc";
  if (dynamic_cast<const std::runtime_error*>(&e)) return "runtime_error";
  if (dynamic_cast<const std::logic_error*>(&e)) return "logic_error";
  return "exception";
}

IconCaches::IconCaches(IconExtractor extract) : extract_(std::move(extract)) {}

std::string IconCaches::item(const AppContext& ctx, const std::string& path, int size) {
  // Read before extracting: if the file changes meanwhile, the icon is filed under the old time
  // and the next call extracts again.
  const std::optional<FileTime> mtime = modification_time(path_from_utf8(path));
  if (!mtime) return "";
  // Paths compare as the file system does: without case on Windows, with it
  // here, so two names differing in case never share an icon.
  auto key = std::make_tuple(compare_key(path, NATIVE_PATH_STYLE), mtime->ns, size);
  {
    std::lock_guard lock(ICON_LOCK);
    if (auto hit = ICON_CACHE.find(key); hit != ICON_CACHE.end()) return hit->second;
  }
  // Stays "" when the extraction throws, and is stored below all the same.
  std::string answer;
  try {
    answer = extract_(path, std::nullopt, size);
  } catch (const std::exception& e) {
    ctx.log("[icon] " + path + ": " + icon_error_kind(e) + ": " + e.what());
  }
  std::lock_guard lock(ICON_LOCK);
  ICON_CACHE[std::move(key)] = answer;
  return answer;
}

std::string IconCaches::type(const AppContext& ctx, const std::string& ext, int size) {
  auto key = std::make_pair(ext, size);
  {
    std::lock_guard lock(ICON_LOCK);
    if (auto hit = EXT_ICONS.find(key); hit != EXT_ICONS.end()) return hit->second;
  }
  // Two threads missing the same key may both extract; the later store overwrites the earlier.
  std::string answer;
  try {
    answer = extract_(made_up_name(ext),
                      ext == "/" ? ICON_ATTRIBUTE_DIRECTORY : ICON_ATTRIBUTE_NORMAL, size);
  } catch (const std::exception& e) {
    ctx.log("[icon] 拡張子 " + ext + ": " + icon_error_kind(e) + ": " + e.what());
  }
  std::lock_guard lock(ICON_LOCK);
  EXT_ICONS[std::move(key)] = answer;
  return answer;
}

bool IconCaches::holds_item(const std::string& path, int size) const {
  const std::string path_key = compare_key(path, NATIVE_PATH_STYLE);
  std::lock_guard lock(ICON_LOCK);
  // A full scan, since the modification time sits inside the key and is not known here; entries
  // for older times count too.
  for (const auto& [key, answer] : ICON_CACHE)
    if (std::get<0>(key) == path_key && std::get<2>(key) == size) return true;
  return false;
}

IconCaches& program_icons() {
  // Never destroyed: bridge threads may still ask while the program ends.
  static IconCaches* caches = new IconCaches(_shell_icon);
  return *caches;
}

std::string shell_icon(const AppContext& ctx, const std::string& path, int size) {
  // Rounding first lets a request for 48 share the entry of 32.
  return program_icons().item(ctx, path, icon_size(size));
}

std::string ext_icon(const AppContext& ctx, const std::string& ext, int size) {
  return program_icons().type(ctx, ext, icon_size(size));
}

std::string _shell_icon(const std::string& path, std::optional<std::uint32_t> attributes,
                        int size) {
  // Not recursive: an extraction that called back into `_shell_icon` would deadlock.
  std::lock_guard lock(ICON_API_LOCK);
  return extract_shell_icon(path, attributes, size);
}

}  // namespace zelmo
