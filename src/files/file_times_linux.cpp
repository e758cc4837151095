// lstat's st_mtim and utimensat without following links.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/file_times.h"

namespace zelmo {

namespace {
constexpr std::int64_t NS_PER_S = 1'000'000'000;
}  // namespace

std::optional<FileTime> modification_time(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec) * NS_PER_S + st.st_mtim.tv_nsec};
}

bool set_modification_time(const std::filesystem::path& path, FileTime time, std::error_code& ec) {
  ec.clear();
  std::int64_t s = time.ns / NS_PER_S;
  std::int64_t ns = time.ns % NS_PER_S;
  // Division truncates toward zero, so a time before 1970 can leave a negative remainder, but
  // tv_nsec must lie in 0 to 999,999,999. For -1 ns the split gives s = 0 and ns = -1, and
  // borrowing one second makes it s = -1 and ns = 999,999,999.
  if (ns < 0) {
    ns += NS_PER_S;
    --s;
  }
  // utimensat takes the access time first and the modification time second.
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(s), static_cast<long>(ns)}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
  ec.assign(errno, std::generic_category());
  return false;
}

}  // namespace zelmo
