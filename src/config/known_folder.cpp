/*
 * Finds where a known folder really is, asking the platform only when the shared, mutex-guarded
 * map has no entry. On a miss, known_folder probes the system, builds the standard path from the
 * profile folder and lets choose_known_folder pick an answer. The choice is logged and stored
 * before it is returned.
 */
#include "config/known_folder.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "common/environment.h"
#include "common/file_io.h"

namespace zelmo {
namespace {

std::mutex cache_mutex;
std::map<std::string, std::string, std::less<>> known_cache;

// The form in which known-folder locations are compared: normal form, and
// case folded where the system ignores case.
std::string comparable(std::string_view p, PathStyle style) {
  return compare_key(strip_trailing_separators(p), style);
}

}  // namespace

std::string choose_known_folder(const KnownFolderProbe& probe, std::string_view standard,
                                PathStyle style) {
  if (!probe.registered.empty()) {
    // With an error_code, a failed check counts as "not a directory" and the system's answer is
    // used.
    std::error_code ec;
    bool is_dir = std::filesystem::is_directory(path_from_utf8(probe.registered), ec);
    // A registered path that only differs from the standard one by a trailing separator counts as
    // equal, so probe.system is returned instead.
    if (is_dir && comparable(probe.registered, style) != comparable(standard, style))
      return probe.registered;
  }
  return probe.system;
}

std::string known_folder(const AppContext& ctx, std::string_view name) {
  {
    std::lock_guard lock(cache_mutex);
    if (auto it = known_cache.find(name); it != known_cache.end()) return it->second;
  }
  // Looked up outside the lock: a duplicate look-up by two threads is harmless.
  KnownFolderProbe probe = probe_known_folder(name);
  if (!probe.system_error.empty())
    ctx.log("known_folder(" + std::string(name) + ") 失敗: " + probe.system_error);
  std::string standard = join_path(profile_folder(), name, NATIVE_PATH_STYLE);
  std::string chosen = choose_known_folder(probe, standard, NATIVE_PATH_STYLE);
  auto dash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
  ctx.log("[known] " + std::string(name) + ": 問い合わせ=" + dash(probe.system) +
          " 登録=" + dash(probe.registered) + " → " + dash(chosen));
  std::lock_guard lock(cache_mutex);
  // emplace keeps an entry that another thread stored meanwhile, so later callers get the first
  // stored result.
  known_cache.emplace(std::string(name), chosen);
  return chosen;
}

void reset_known_folder_cache() {
  std::lock_guard lock(cache_mutex);
  known_cache.clear();
}

}  // namespace zelmo
