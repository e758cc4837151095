// A small ext4 file system in an image file, mounted through a loop device in
// a private folder for the life of the object: a real disk that a test can
// fill, to see what a full disk does to copies. Needs root; test-only, one
// test thread uses a mount.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo::testing {

class LoopMount {
 public:
  explicit LoopMount(std::uint64_t bytes = std::uint64_t{8} << 20) {
    if (::geteuid() != 0) {
      why_ = "mounting a disk image needs root";
      return;
    }
    image_ = work_ / "disk.img";
    mount_ = work_ / "mnt";
    std::filesystem::create_directory(mount_);
    write_bytes(image_, "");
    std::filesystem::resize_file(image_, bytes);
    // No blocks kept back for root: the tests run as root and must see the
    // disk full where a user would.
    if (!run({"mkfs.ext4", "-q", "-F", "-m", "0", image_.string()})) return;
    if (!run({"mount", "-o", "loop", image_.string(), mount_.string()})) return;
    mounted_ = true;
  }

  ~LoopMount() {
    if (!mounted_) return;
    ::sync();
    // A test that failed half-way may still hold a file open: detach lazily
    // then, the loop device goes with the last user.
    if (!run({"umount", mount_.string()})) run({"umount", "-l", mount_.string()});
  }

  LoopMount(const LoopMount&) = delete;
  LoopMount& operator=(const LoopMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return mount_; }
  std::filesystem::path operator/(const char* name) const { return mount_ / name; }

  std::uint64_t free_bytes() const {
    struct statvfs st {};
    if (::statvfs(mount_.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  }

  // Takes up the disk with a filler file until about `bytes` stay free.
  void leave_free(std::uint64_t bytes) {
    const std::uint64_t free = free_bytes();
    ASSERT_GT(free, bytes) << "the disk is smaller than the test expects";
    const int fd =
        ::open((mount_ / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(free - bytes));
    ::fsync(fd);
    ::close(fd);
    ASSERT_EQ(rc, 0) << "could not fill the disk";
  }

 private:
  // Runs a system tool by its name; ChildProcess takes a full path.
  bool run(std::vector<std::string> argv) {
    std::string tool;
    for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
      if (::access((std::string(dir) + "/" + argv[0]).c_str(), X_OK) == 0) {
        tool = std::string(dir) + "/" + argv[0];
        break;
      }
    if (tool.empty()) {
      why_ = argv[0] + " is missing";
      return false;
    }
    argv[0] = tool;
    ChildProcess child(argv, std::map<std::string, std::string>{});
    const std::optional<int> rc = child.wait(std::chrono::seconds(60));
    if (rc == 0) return true;
    why_ = argv[0] + " failed: " + child.error_output();
    return false;
  }

  TempDir work_;
  std::filesystem::path image_, mount_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace zelmo::testing

// Skips the test where no disk image can be mounted (not root, no loop
// devices); otherwise `disk` is a mounted, empty file system of 8 MiB.
#define SKIP_WITHOUT_LOOP_MOUNT(disk) \
  zelmo::testing::LoopMount disk;     \
  if (!disk.mounted()) GTEST_SKIP() << "no disk image could be mounted: " << disk.why()
