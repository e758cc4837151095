// The POSIX side of the atomic replacement and of file names: mode bits,
// symbolic links, a write cut short by a size limit, rights dropped in a child
// process, and names that are not UTF-8.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Runs `body` in a forked child so process-wide changes (user id, resource
// limits, signal handling) never reach the other tests; answers its exit code.
int in_child(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(WriteFileAtomic, KeepsThePermissionsOfAReplacedFile) {
  TempDir dir;
  for (mode_t mode : {0640, 0600, 0644, 0755}) {
    SCOPED_TRACE(mode);
    const fs::path target = dir / "data.txt";
    write_bytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    write_file_atomic(target, "new");
    EXPECT_EQ(read_bytes(target), "new");
    EXPECT_EQ(mode_of(target), mode);
    fs::remove(target);
  }
}

// A file without write bits was made read-only on purpose. Root may replace
// it (access() says yes), so only the mode bits can protect it.
TEST(WriteFileAtomic, RefusesAReadOnlyFileAndLeavesItAlone) {
  TempDir dir;
  for (mode_t mode : {0444, 0400, 0555}) {
    SCOPED_TRACE(mode);
    const fs::path target = dir / "data.txt";
    write_bytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    try {
      write_file_atomic(target, "new");
      ADD_FAILURE() << "a read-only file was replaced";
    } catch (const FileError& e) {
      EXPECT_TRUE(e.access_denied()) << e.what();
    }
    EXPECT_EQ(read_bytes(target), "old");
    EXPECT_EQ(mode_of(target), mode);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    fs::remove(target);
  }
}

// A temporary file is created 0600; a new file must not keep that.
TEST(WriteFileAtomic, NewFileGetsTheUmaskMode) {
  TempDir dir;
  mode_t mask = ::umask(0);
  ::umask(mask);
  write_file_atomic(dir / "new.txt", "x");
  EXPECT_EQ(mode_of(dir / "new.txt"), 0666 & ~mask);
}

TEST(WriteFileAtomic, WritesThroughSymbolicLinks) {
  struct Case {
    const char* name;
    fs::path link_target;  // as stored in the link
  };
  const std::vector<Case> cases = {
      {"relative link", "real/data.txt"},
      {"absolute link", ""},  // filled with the absolute path below
      {"link to a link", "second_link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "data.txt";
    write_bytes(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink("real/data.txt", dir / "second_link");
    fs::create_symlink(c.link_target.empty() ? real : c.link_target, dir / "link");

    write_file_atomic(dir / "link", "new");

    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "second_link")));
    EXPECT_EQ(read_bytes(real), "new");
    EXPECT_EQ(mode_of(real), 0640u);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"link", "real", "second_link"}));
    EXPECT_EQ(names_in(dir / "real"), std::set<std::string>{"data.txt"});
  }
}

// A file-size limit makes the write of the temporary file itself fail half
// way, as a full disk would.
TEST(WriteFileAtomic, FailedWriteKeepsTheOldContent) {
  TempDir dir;
  const fs::path target = dir / "data.txt";
  write_bytes(target, "old content");
  const std::string big(1 << 20, 'n');

  int code = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {
      4096, 4096
    };
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
    try {
      write_file_atomic(target, big);
    } catch (const FileError&) {
      return 0;
    }
    return 1;
  });

  EXPECT_EQ(code, 0) << "1: no FileError, 3: no limit";
  EXPECT_EQ(read_bytes(target), "old content");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
}

// Root passes every permission check, so the denied cases run as an ordinary
// user in a child process; the test folder (mode 0700, root's) is then closed.
TEST(FileErrorAccessDenied, SetForPermissionFailures) {
  TempDir dir;
  write_bytes(dir / "data.txt", "old");
  auto as_other_user = [&](const std::function<void()>& op) {
    return in_child([&] {
      if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
      } else {
        fs::permissions(dir.path(), fs::perms::none);
      }
      try {
        op();
      } catch (const FileError& e) {
        return e.access_denied() ? 0 : 2;
      }
      return 1;
    });
  };

  EXPECT_EQ(as_other_user([&] { read_file(dir / "data.txt"); }), 0)
      << "1: no FileError, 2: not access denied, 3: cannot drop rights";
  EXPECT_EQ(as_other_user([&] { write_file_atomic(dir / "data.txt", "new"); }), 0)
      << "1: no FileError, 2: not access denied, 3: cannot drop rights";
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(read_bytes(dir / "data.txt"), "old");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
}

// A name in another encoding (here Shift_JIS from a Windows archive) must be
// shown as text and reach the very same file when that text comes back; so
// must a UTF-8 name that holds one of the stand-in characters itself.
TEST(PathUtf8, NamesThatAreNotUtf8ComeBackToTheSameFile) {
  for (const std::string raw : {"\x83\x65\x83\x58\x83\x67.txt", "caf\xE9", "\xEE\xBE\x80.txt"}) {
    TempDir dir;
    write_bytes(dir.path() / raw, "sjis");
    const fs::path listed = fs::directory_iterator(dir.path())->path();
    const std::string text = path_to_utf8(listed);
    EXPECT_TRUE(is_valid_utf8(text)) << text;
    EXPECT_EQ(path_from_utf8(text), listed) << text;
    EXPECT_EQ(read_file(path_from_utf8(text)), "sjis") << text;
    write_file_atomic(path_from_utf8(text), "utf8 text in");
    EXPECT_EQ(read_bytes(dir.path() / raw), "utf8 text in") << text;
    // One entry, the raw name (its text form is one-to-one with the bytes).
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{path_to_utf8(listed.filename())}) << text;
  }
}

}  // namespace
}  // namespace zelmo
