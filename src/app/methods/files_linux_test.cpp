// list_dir on real POSIX folders: dot files hidden, symbolic links shown as
// what they lead to, "/" without a parent, and a folder closed to the user.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/methods/list_dir_fixture.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::by_name;
using testing::ListDirFixture;
using testing::write_bytes;

TEST(ListDir, RealFolderWithHiddenFilesAndLinks) {
  ListDirFixture f;
  const fs::path d = f.data.path();
  write_bytes(d / "data.bin", std::string(1234, 'x'));
  write_bytes(d / ".dotfile", "x");
  fs::create_directory(d / "sub");
  fs::create_directory(d / ".hidden-dir");
  fs::create_directory_symlink(d / "sub", d / "link-to-sub");
  fs::create_symlink(d / "nowhere", d / "dangling");
  fs::create_symlink(d / "data.bin", d / "link-to-data");
  fs::create_symlink("loop", d / "loop");
  const timespec times[2] = {{1700000000, 500000000}, {1700000000, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (d / "data.bin").c_str(), times, 0), 0);
  const timespec sub_times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (d / "sub").c_str(), sub_times, 0), 0);

  json r = f.list(d.string() + "/");
  ASSERT_FALSE(r.contains("error")) << r.dump();
  EXPECT_EQ(r["path"], d.string());
  EXPECT_EQ(r["parent"], d.parent_path().string());
  EXPECT_TRUE(r["ms"].is_number_integer());
  auto items = by_name(r["items"]);
  ASSERT_EQ(items.size(), 6u) << r.dump();
  EXPECT_EQ(items["data.bin"]["size"], 1234);
  EXPECT_EQ(items["data.bin"]["mtime"], 1700000000.5);
  EXPECT_EQ(items["data.bin"]["dir"], false);
  EXPECT_EQ(items["data.bin"]["link"], false);
  EXPECT_EQ(items["sub"]["dir"], true);
  EXPECT_EQ(items["sub"]["link"], false);
  EXPECT_TRUE(items["sub"]["size"].is_null());
  // A link is shown as what it leads to, and marked as a link.
  EXPECT_EQ(items["link-to-sub"]["dir"], true);
  EXPECT_TRUE(items["link-to-sub"]["size"].is_null());
  EXPECT_EQ(items["link-to-sub"]["mtime"], 1600000000.0);
  EXPECT_EQ(items["link-to-sub"]["link"], true);
  EXPECT_EQ(items["link-to-data"]["dir"], false);
  EXPECT_EQ(items["link-to-data"]["size"], 1234);
  EXPECT_EQ(items["link-to-data"]["mtime"], 1700000000.5);
  EXPECT_EQ(items["link-to-data"]["link"], true);
  // Links that lead nowhere (a missing target, a loop) are links without a size.
  for (const char* name : {"dangling", "loop"}) {
    EXPECT_EQ(items[name]["dir"], false) << name;
    EXPECT_TRUE(items[name]["size"].is_null()) << name;
    EXPECT_TRUE(items[name]["mtime"].is_number()) << name;
    EXPECT_EQ(items[name]["link"], true) << name;
  }

  EXPECT_EQ(by_name(f.list(d.string(), true)["items"]).size(), 8u);
  f.settings("[behavior]\nshow_hidden = true\n");
  EXPECT_EQ(by_name(f.list(d.string())["items"]).size(), 8u);
  EXPECT_EQ(by_name(f.list(d.string(), false)["items"]).size(), 6u);
  EXPECT_EQ(f.log(), "");
}

TEST(ListDir, RootHasNoParentAndEmptyPathIsRefused) {
  ListDirFixture f;
  json root = f.list("/");
  EXPECT_EQ(root["path"], "/");
  EXPECT_EQ(root["parent"], "");
  for (const char* empty : {"", "  ", "\"\""}) {
    EXPECT_EQ(f.list(empty), (json{{"error", "フォルダを指定してください"}})) << empty;
  }
}

// Root passes every permission check, so the read runs as "nobody" in a forked
// child, where the test folder (root's, mode 0700) is closed.
TEST(ListDir, NoPermissionIsAccessDenied) {
  ListDirFixture f;
  fs::create_directory(f.data / "closed");
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
    } else {
      fs::permissions(f.data.path(), fs::perms::none);
    }
    // The settings are out of reach now too; defaults apply.
    json r = f.list((f.data / "closed").string());
    const std::string error = r.value("error", "");
    _exit(error.rfind("アクセスが拒否されました: ", 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not access denied, 3: cannot drop rights";
  fs::permissions(f.data.path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace zelmo
