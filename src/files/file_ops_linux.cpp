// renameat2 with RENAME_NOREPLACE: the kernel checks and renames in one step,
// so an item appearing at the target meanwhile is never overwritten.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "files/file_ops_platform.h"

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

}  // namespace zelmo
