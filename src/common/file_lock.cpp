#include "common/file_lock.h"

#include <map>
#include <memory>
#include <string>

namespace zelmo {

std::unique_lock<std::mutex> lock_file_for_update(const std::filesystem::path& path) {
  // A program has a handful of such files, so the table only grows by that
  // many entries; a lock is never freed while a guard could still hold it.
  static std::mutex table_lock;
  static auto* locks = new std::map<std::filesystem::path, std::unique_ptr<std::mutex>>();
  std::error_code ec;
  std::filesystem::path key = std::filesystem::absolute(path, ec);
  if (ec) key = path;
  key = key.lexically_normal();
  std::mutex* m;
  {
    std::lock_guard guard(table_lock);
    auto& slot = (*locks)[key];
    if (!slot) slot = std::make_unique<std::mutex>();
    m = slot.get();
  }
  return std::unique_lock<std::mutex>(*m);
}

}  // namespace zelmo
