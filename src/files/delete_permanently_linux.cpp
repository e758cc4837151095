// Removal by directory descriptors: every step names an entry relative to a
// folder already opened without following links, so a link placed inside the
// tree (or swapped in while we work) is removed as a link and nothing outside
// the item is ever touched. The walk keeps its folders on a heap stack, so a
// deep tree costs descriptors, not the thread's stack.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "common/error_text.h"
#include "common/file_io.h"
#include "files/delete_permanently.h"
#include "files/recycle_bin.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

const char* const OTHER_DRIVE = "ほかのドライブがつながっているため削除できません";

struct Fd {
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) (void)::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int fd;
};

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// One open folder of the walk: its entries, read in full before any goes,
// since removing entries while reading a folder may skip others.
struct Frame {
  std::unique_ptr<DIR, DirCloser> dir;
  std::vector<std::string> names;
  std::size_t next = 0;
  std::string name;  // in its parent
  fs::path rel;      // inside the item, for the message
};

std::string reason_for(int err) {
  Refusal kind = Refusal::other;
  if (err == EACCES || err == EPERM) kind = Refusal::access_denied;
  if (err == ENOENT) kind = Refusal::not_found;
  return refusal_text(kind, errno_text(err));
}

std::string at(const fs::path& rel, const std::string& reason) {
  return rel.empty() ? reason : path_to_utf8(rel) + ": " + reason;
}

// Opens folder `name` of `parent_fd` for the walk; "" or the reason.
std::string open_frame(int parent_fd, const std::string& name, const struct stat& expected,
                       const fs::path& rel, std::vector<Frame>& stack) {
  const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return at(rel, reason_for(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    (void)::close(fd);
    return at(rel, reason_for(err));
  }
  // Something else took the name between the look and the open.
  if (st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
    (void)::close(fd);
    return at(rel, reason_for(EAGAIN));
  }
  DIR* d = ::fdopendir(fd);
  if (!d) {
    const int err = errno;
    (void)::close(fd);
    return at(rel, reason_for(err));
  }
  Frame frame;
  frame.dir.reset(d);
  frame.name = name;
  frame.rel = rel;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) return at(rel, reason_for(errno));
      break;
    }
    const std::string n = e->d_name;
    if (n != "." && n != "..") frame.names.push_back(n);
  }
  stack.push_back(std::move(frame));
  return "";
}

}  // namespace

std::string remove_item_tree(const std::string& path) {
  const fs::path native = path_from_utf8(path);
  const std::string name = native.filename().string();
  const Fd parent(::open(native.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0) return reason_for(errno);
  struct stat top {
  }, parent_st{};
  if (::fstatat(parent.fd, name.c_str(), &top, AT_SYMLINK_NOFOLLOW) != 0) return reason_for(errno);
  if (!S_ISDIR(top.st_mode)) {
    if (::unlinkat(parent.fd, name.c_str(), 0) != 0) return reason_for(errno);
    return "";
  }
  if (::fstat(parent.fd, &parent_st) != 0) return reason_for(errno);
  // A mount point: its contents belong to another file system.
  if (parent_st.st_dev != top.st_dev) return OTHER_DRIVE;

  std::vector<Frame> stack;
  if (std::string r = open_frame(parent.fd, name, top, {}, stack); !r.empty()) return r;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const int fd = ::dirfd(f.dir.get());
    if (f.next < f.names.size()) {
      const std::string child = f.names[f.next++];
      const fs::path rel = f.rel / child;
      struct stat st {};
      if (::fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone meanwhile: what we wanted
        return at(rel, reason_for(errno));
      }
      if (S_ISDIR(st.st_mode)) {
        if (st.st_dev != top.st_dev) return at(rel, OTHER_DRIVE);
        if (std::string r = open_frame(fd, child, st, rel, stack); !r.empty()) return r;
      } else if (::unlinkat(fd, child.c_str(), 0) != 0 && errno != ENOENT) {
        return at(rel, reason_for(errno));
      }
      continue;
    }
    // The folder is empty now: close it, then remove it from its parent.
    const std::string done_name = f.name;
    const fs::path done_rel = f.rel;
    if (::closedir(f.dir.release()) != 0) return at(done_rel, reason_for(errno));
    stack.pop_back();
    const int parent_fd = stack.empty() ? parent.fd : ::dirfd(stack.back().dir.get());
    if (::unlinkat(parent_fd, done_name.c_str(), AT_REMOVEDIR) != 0)
      return at(done_rel, reason_for(errno));
  }
  return "";
}

}  // namespace zelmo
