// lstat/stat and realpath behind file_entry.h.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "files/file_entry.h"

namespace zelmo {

namespace fs = std::filesystem;

EntryKind entry_kind(const fs::path& path, std::error_code& ec) {
  // Clears what an earlier call left, so a set error always belongs to this lookup.
  ec.clear();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // ENOTDIR means a parent is a file, as in "file.txt/below": the entry is simply not there,
    // which is no error.
    if (errno != ENOENT && errno != ENOTDIR) ec.assign(errno, std::generic_category());
    return EntryKind::missing;
  }
  if (S_ISLNK(st.st_mode)) return EntryKind::link;
  if (S_ISDIR(st.st_mode)) return EntryKind::folder;
  if (S_ISREG(st.st_mode)) return EntryKind::file;
  return EntryKind::other;
}

std::optional<FileIdentity> file_identity(const fs::path& path, Follow follow) {
  struct stat st {};
  const int rc = follow == Follow::links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) return std::nullopt;
  // File numbers are unique only within one file system, so the device belongs to the identity.
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<fs::path> real_path(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  fs::path out(resolved);
  // Called with a null buffer, realpath allocates the result with malloc, and the caller has to
  // free it.
  std::free(resolved);
  return out;
}

}  // namespace zelmo
