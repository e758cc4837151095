// Folder enumeration on Linux: readdir plus fstatat on the open folder, so no
// entry is ever opened; a link is looked at itself, then, when wanted, through
// to its target.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error_text.h"
#include "common/os_names.h"
#include "files/listing.h"

namespace zelmo {
namespace {

DirRead failure(int err) {
  ReadFailure kind = ReadFailure::other;
  if (err == ENOENT)
    kind = ReadFailure::not_found;
  else if (err == EACCES || err == EPERM)
    kind = ReadFailure::denied;
  else if (err == ENOTDIR)
    kind = ReadFailure::not_folder;
  DirRead r;
  r.failed = true;
  r.error = failure_text(kind, errno_text(err));
  return r;
}

double seconds_of(const struct stat& st) {
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

void take_stat(DirEntry& e, const struct stat& st) {
  e.is_dir = S_ISDIR(st.st_mode);
  e.size = static_cast<std::uint64_t>(st.st_size);
  e.mtime = seconds_of(st);
}

}  // namespace

DirRead read_dir_entries(const std::string& path, Links links) {
  DIR* dir = ::opendir(text_to_os_name(path).c_str());
  if (!dir) return failure(errno);
  const int fd = ::dirfd(dir);
  DirRead out;
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (!d) {
      const int err = errno;
      ::closedir(dir);
      // A folder that fails half-way is reported, not shown incomplete.
      if (err != 0) return failure(err);
      return out;
    }
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    DirEntry e;
    e.name = os_name_to_text(d->d_name);
    struct stat st {};
    if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      take_stat(e, st);
      e.link = S_ISLNK(st.st_mode);
      if (e.link && links == Links::follow) {
        // A target that is missing, unreachable or a loop of links leaves the
        // link as it is: shown, but leading nowhere.
        struct stat target {};
        if (::fstatat(fd, d->d_name, &target, 0) == 0)
          take_stat(e, target);
        else
          e.dangling = true;
      }
    } else {
      e.ok = false;
      e.is_dir = d->d_type == DT_DIR;
      e.link = d->d_type == DT_LNK;
    }
    out.entries.push_back(std::move(e));
  }
}

}  // namespace zelmo
