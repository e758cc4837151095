// A mounted hang_fs (tests/support/hang_fs.c) for the tests of time limits:
// mounted in a private folder, taken down at the end even when a read still
// blocks in it. Test-only; one test thread uses a mount.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo::testing {

// The file system program the build made beside the tests.
inline std::string hang_fs_binary() { return ZELMO_HANG_FS; }

inline dev_t device_of(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_dev : 0;
}

// A mounted hang_fs, taken down at the end even when a read still blocks in it.
class HangMount {
 public:
  HangMount() {
    mount_ = work_ / "mnt";
    release_ = work_ / "release";
    std::filesystem::create_directory(mount_);
    binary_ = hang_fs_binary();
    if (binary_.empty()) return;
    fs_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{binary_, release_.string(), mount_.string(), "-f"},
        std::map<std::string, std::string>{});
    const dev_t outside = device_of(work_.path());
    for (int i = 0; i < 200 && device_of(mount_) == outside; ++i) {
      if (fs_->wait(std::chrono::milliseconds(0))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    dev_ = device_of(mount_);
    if (dev_ == outside) {
      fs_->wait(std::chrono::milliseconds(1000));
      why_ = "hang_fs did not mount: " + fs_->error_output();
      dev_ = 0;
    }
  }

  ~HangMount() {
    if (dev_ != 0) abort_connection();
    if (fs_) {
      std::system(("fusermount3 -u -z '" + mount_.string() + "' 2>/dev/null").c_str());
      fs_->kill();
    }
  }

  bool mounted() const { return dev_ != 0; }
  const std::string& why() const { return why_; }
  std::filesystem::path operator/(const char* name) const { return mount_ / name; }
  void release() { write_bytes(release_, ""); }

 private:
  // A reader blocked inside the file system cannot be killed; aborting the
  // connection fails its request and every later one.
  void abort_connection() {
    const std::filesystem::path connections = "/sys/fs/fuse/connections";
    const std::filesystem::path conn = connections / std::to_string(minor(dev_));
    if (!std::filesystem::exists(conn)) ::mount("none", connections.c_str(), "fusectl", 0, nullptr);
    std::ofstream(conn / "abort") << "1";
  }

  TempDir work_;
  std::filesystem::path mount_, release_;
  std::string binary_, why_;
  std::unique_ptr<ChildProcess> fs_;
  dev_t dev_ = 0;
};

}  // namespace zelmo::testing

// Skips the test where FUSE cannot run; otherwise `mount` is a mounted hang_fs.
#define SKIP_WITHOUT_FUSE(mount)                                      \
  if (!std::filesystem::exists("/dev/fuse"))                          \
    GTEST_SKIP() << "/dev/fuse is missing: FUSE cannot run here";     \
  zelmo::testing::HangMount mount;                                    \
  if (!mount.mounted() && ::geteuid() != 0)                           \
    GTEST_SKIP() << "mounting FUSE needs root here: " << mount.why(); \
  ASSERT_TRUE(mount.mounted()) << mount.why()
