// POSIX file calls behind file_io.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/error_text.h"
#include "common/file_io.h"
#include "common/os_names.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

bool is_access_denied(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY || err == EBUSY;
}

[[noreturn]] void fail(int err, const fs::path& path) {
  std::string text =
      "[Errno " + std::to_string(err) + "] " + errno_text(err) + ": '" + path_to_utf8(path) + "'";
  throw FileError(text, is_access_denied(err));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(text_to_os_name(utf8));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  return os_name_to_text(path.native());
}

std::optional<std::string> read_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail(errno, path);
  }
  std::string out;
  // A regular file is read straight into a string of its size; whatever the
  // size says, reading goes on to the end of the file, so a file that grew
  // meanwhile is read whole.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        (void)::close(fd);
        fail(err, path);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got < out.size()) {  // the file shrank: its end is reached
      out.resize(got);
      (void)::close(fd);
      return out;
    }
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      (void)::close(fd);
      fail(err, path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  (void)::close(fd);
  return out;
}

void write_file_atomic(const fs::path& requested, std::string_view bytes) {
  const fs::path target = resolve_links(requested);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) fail(EISDIR, requested);
  // A file without any write bit was made read-only on purpose; replacing it
  // through a new file would succeed (the folder is writable) and quietly drop
  // that protection. The mode decides, not access(), which grants root all.
  if (existed && (old.st_mode & 0222) == 0) fail(EACCES, requested);

  std::string tmpl = path_to_utf8(dir / ("." + path_to_utf8(target.filename()) + ".XXXXXX"));
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) fail(errno, requested);

  auto abandon = [&](int err) {
    (void)::close(fd);
    (void)::unlink(name.data());
    fail(err, requested);
  };
  // mkstemp creates 0600; a replaced file keeps its mode (and owner where we
  // may set it), a new one gets what the umask allows for ordinary files.
  mode_t mode;
  if (existed) {
    mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to give away */
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) abandon(errno);
  if (!write_all(fd, bytes)) abandon(errno);
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    int err = errno;
    (void)::unlink(name.data());
    fail(err, requested);
  }
  if (::rename(name.data(), target.c_str()) != 0) {
    int err = errno;
    (void)::unlink(name.data());
    fail(err, requested);
  }
  // Make the rename itself durable. Best effort: the new content is already
  // in place under its name, and some file systems (network shares among
  // them) refuse to sync a folder at all.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    (void)::close(dfd);
  }
}

void append_file(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno, path);
  // One write call: with O_APPEND the kernel places it whole at the end.
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  int err = n < 0 ? errno : ENOSPC;
  // A file system that writes late (a network share, a quota) may report
  // the failure only when the file is closed.
  if (::close(fd) != 0 && n == static_cast<ssize_t>(bytes.size())) fail(errno, path);
  if (n != static_cast<ssize_t>(bytes.size())) fail(err, path);
}

}  // namespace zelmo
