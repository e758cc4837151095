// renameat2 with RENAME_NOREPLACE: the kernel checks and renames in one step,
// so an item appearing at the target meanwhile is never overwritten. The rest
// are the plain POSIX calls, which know no length limit of their own.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/error_text.h"
#include "files/file_ops_platform.h"
#include "files/file_times.h"

namespace zelmo {

namespace fs = std::filesystem;

bool rename_no_replace(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS) {
    ec.assign(err, std::generic_category());
    return false;
  }
  // File systems without the flag (some network mounts): check, then rename.
  if (fs::exists(fs::symlink_status(to, ec))) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  ec.assign(errno, std::generic_category());
  return false;
}

std::vector<fs::path> folder_entries(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::path> out;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) out.push_back(it->path());
  if (ec) out.clear();
  return out;
}

bool create_folder(const fs::path& path, std::error_code& ec) {
  ec.clear();
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  ec.assign(errno, std::generic_category());
  return false;
}

bool remove_entry(const fs::path& path, std::error_code& ec) {
  ec.clear();
  if (::remove(path.c_str()) == 0) return true;
  ec.assign(errno, std::generic_category());
  return false;
}

void make_removable(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  (void)::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);  // best effort
}

void keep_folder_details(const fs::path& src, const fs::path& dst) {
  struct stat st {};
  if (::stat(src.c_str(), &st) != 0) return;
  std::error_code ec;
  if (const auto time = modification_time(src)) set_modification_time(dst, *time, ec);
  (void)::chmod(dst.c_str(), st.st_mode & 07777);  // best effort, as the time
}

std::string error_text(const std::error_code& ec) { return system_error_text(ec); }

}  // namespace zelmo
