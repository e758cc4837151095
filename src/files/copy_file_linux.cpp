// copy_file_range, then sendfile, then read and write, with every result
// checked: the C++ library's copy reports success when sendfile stops short on
// a full disk, so a copy here ends only at the source's real end or fails.
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/error_text.h"
#include "files/copy_file.h"
#include "files/file_ops_platform.h"
#include "files/op_progress.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

// Large enough that a big file needs few calls, small enough that a cancel
// inside a large file on a slow share is heard within moments, and that the
// progress moves.
constexpr std::size_t CHUNK = std::size_t{8} << 20;
constexpr std::size_t BUFFER = std::size_t{1} << 20;
constexpr int NAME_TRIES = 16;

[[noreturn]] void fail(int err) { throw std::runtime_error(errno_text(err)); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) (void)::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reasons for which copy_file_range cannot serve this pair of files at all
// (another file system on older kernels, some network and FUSE file systems):
// sendfile carries on from the same offsets.
bool range_unsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL;
}

bool sendfile_unsupported(int err) { return err == EINVAL || err == ENOSYS; }

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    // A regular file never takes nothing; taking it as success would loop.
    if (n == 0) fail(EIO);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Moves every byte from `in` to `out`, both at their current offsets, and
// answers how many. Each way that ends early hands over to the next, and only
// read() finding the end counts as the end: some file systems answer 0 to
// copy_file_range or sendfile before the end of the data.
std::uint64_t pump(int in, int out) {
  enum class Way { range, sendfile, read_write };
  Way way = Way::range;
  std::vector<char> buf;
  std::uint64_t total = 0;
  for (;;) {
    ssize_t n;
    if (way == Way::range) {
      n = ::copy_file_range(in, nullptr, out, nullptr, CHUNK, 0);
      if (n == 0 || (n < 0 && range_unsupported(errno))) {
        way = Way::sendfile;
        continue;
      }
    } else if (way == Way::sendfile) {
      n = ::sendfile(out, in, nullptr, CHUNK);
      if (n == 0 || (n < 0 && sendfile_unsupported(errno))) {
        way = Way::read_write;
        continue;
      }
    } else {
      if (buf.empty()) buf.resize(BUFFER);
      n = ::read(in, buf.data(), buf.size());
      if (n == 0) return total;
      if (n > 0) write_all(out, buf.data(), static_cast<std::size_t>(n));
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    total += static_cast<std::uint64_t>(n);
    op_add_bytes(static_cast<std::uint64_t>(n));
    op_check_cancel();
  }
}

}  // namespace

// The copy under its temporary name: removed again unless it took its real
// name, so no failure leaves it behind.
struct FileCopy::Part {
  fs::path path;
  fs::path target;
  int fd = -1;
  bool made = false;  // the file at `path` is ours
  bool placed = false;
  std::uint64_t copied = 0;
  std::uint64_t source_size = 0;

  ~Part() {
    if (fd >= 0) (void)::close(fd);
    if (made && !placed) (void)::unlink(path.c_str());
  }
};

FileCopy::FileCopy(const fs::path& src, const fs::path& target) : part_(std::make_unique<Part>()) {
  op_check_cancel();
  // Not blocking: opening a named pipe would otherwise wait for a writer.
  // Reads of a regular file ignore the flag.
  Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (in.get() < 0) fail(errno);
  struct stat before {};
  if (::fstat(in.get(), &before) != 0) fail(errno);
  if (!S_ISREG(before.st_mode)) throw std::runtime_error(UNCOPYABLE_MESSAGE);

  Part& part = *part_;
  part.target = target;
  for (int i = 0;; ++i) {
    part.path = part_path(target);
    part.fd = ::open(part.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (part.fd >= 0) break;
    if (errno != EEXIST || i == NAME_TRIES) fail(errno);
  }
  part.made = true;
  part.copied = pump(in.get(), part.fd);

  struct stat source {};
  if (::fstat(in.get(), &source) != 0) fail(errno);
  part.source_size = static_cast<std::uint64_t>(source.st_size);
  if (::fchmod(part.fd, source.st_mode & 07777) != 0) fail(errno);
  const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  if (::futimens(part.fd, times) != 0) fail(errno);
  // Starts the writing now, so that finishing a batch of copies waits for
  // one flush of the disk rather than one each.
  if (::sync_file_range(part.fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != EINVAL &&
      errno != ENOSYS && errno != ESPIPE)
    fail(errno);
}

FileCopy::~FileCopy() = default;

void FileCopy::flush() {
  Part& part = *part_;
  if (::fsync(part.fd) != 0) fail(errno);
  struct stat written {};
  if (::fstat(part.fd, &written) != 0) fail(errno);
  const auto written_size = static_cast<std::uint64_t>(written.st_size);
  if (written_size != part.copied || part.copied != part.source_size)
    throw std::runtime_error(size_mismatch_text(written_size, part.source_size));
  // A write error held back by the file system (network mounts) shows up here.
  const int fd = part.fd;
  part.fd = -1;
  if (::close(fd) != 0) fail(errno);
}

void FileCopy::place() {
  Part& part = *part_;
  std::error_code ec;
  if (!rename_no_replace(part.path, part.target, ec))
    throw std::runtime_error(system_error_text(ec));
  part.placed = true;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  (void)::close(fd);
}

void copy_link(const fs::path& src, const fs::path& target) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink(src.c_str(), buf.data(), buf.size());
    if (n < 0) fail(errno);
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      break;
    }
    buf.resize(buf.size() * 4);
  }
  buf.push_back('\0');
  // symlink() never replaces an existing entry.
  if (::symlink(buf.data(), target.c_str()) != 0) fail(errno);
}

}  // namespace zelmo
