// Pastes, merges and deletes whose paths lead to the source by another way (a
// link, a bind mount) or lead nowhere in particular (relative, empty), against
// a real private Trash: nothing that is still the source may go to the Trash,
// no copy may run into itself, and no path is taken from the working folder.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/methods/files.h"
#include "common/app_context.h"
#include "common/file_io.h"
#include "files/file_ops.h"
#include "support/private_trash.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The answers as the page receives them, less where the items landed
// (`placed`), which the paste's own unit tests check.
json pasted(const AppContext& ctx, const std::vector<std::string>& paths, const std::string& dest,
            const std::string& mode, const std::string& same) {
  json answer = paste_report_json(paste(ctx, paths, dest, mode, same));
  answer.erase("placed");
  return answer;
}
json conflicts(const std::vector<std::string>& paths, const std::string& dest) {
  return json(paste_conflicts(paths, dest));
}
std::string deleted(const AppContext& ctx, const std::vector<std::string>& paths) {
  return delete_items(ctx, paths).text;
}

std::string u8(const fs::path& p) { return path_to_utf8(p); }

// Every entry below `root`, links not followed.
std::vector<std::string> tree_of(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it)
    out.push_back(u8(it->path().lexically_relative(root)));
  std::sort(out.begin(), out.end());
  return out;
}

class FileOpsGuards : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_PRIVATE_TRASH();
    fs::remove_all(trash());
  }
  static fs::path trash() { return testing::private_data_home() / "Trash"; }
  static std::vector<std::string> trashed() { return testing::trash_contents(trash()); }
};

// "B/same" leads to the folder "A" that holds the items: pasting over them
// there would first send the items themselves to the Trash.
TEST_F(FileOpsGuards, OverwritingThroughALinkToTheItemsOwnFolderTrashesNothing) {
  for (const std::string mode : {"copy", "move"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    AppContext ctx(dir.path());
    fs::create_directories(dir / "A/proj");
    fs::create_directory(dir / "B");
    write_bytes(dir / "A/file.txt", "F");
    for (const char* f : {"1.txt", "2.txt", "3.txt"}) write_bytes(dir / "A/proj" / f, f);
    fs::create_directory_symlink(dir / "A", dir / "B/same");
    const std::vector<std::string> items = {u8(dir / "A/file.txt"), u8(dir / "A/proj")};

    const json got = pasted(ctx, items, u8(dir / "B/same"), mode, "overwrite");

    EXPECT_EQ(got, (json{{"done", mode == "copy" ? 2 : 0}, {"errors", json::array()}}));
    EXPECT_EQ(trashed(), std::vector<std::string>{});
    EXPECT_EQ(read_bytes(dir / "A/file.txt"), "F");
    for (const char* f : {"1.txt", "2.txt", "3.txt"}) EXPECT_EQ(read_bytes(dir / "A/proj" / f), f);
    if (mode == "copy") {
      EXPECT_EQ(read_bytes(dir / "A/file (2).txt"), "F");
      EXPECT_EQ(tree_of(dir / "A/proj (2)"), tree_of(dir / "A/proj"));
    } else {
      EXPECT_EQ(tree_of(dir / "A"), (std::vector<std::string>{"file.txt", "proj", "proj/1.txt",
                                                              "proj/2.txt", "proj/3.txt"}));
    }
  }
}

TEST_F(FileOpsGuards, MergingAFolderIntoItselfByAnotherPathIsRefused) {
  struct Case {
    std::string mode;
    std::string src;  // relative to the temporary folder
    std::string dst;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"copy", "A/proj", "B/same_proj", "フォルダを自分の中へは入れられません"},
      {"move", "A/proj", "B/same_proj", "フォルダを自分の中へは入れられません"},
      {"move", "A/proj", "B/same_a/proj/sub", "フォルダを自分の中へは入れられません"},
      {"move", "B/same_a/proj/sub", "A/proj",
       "置き換える先のフォルダの中にあるため置き換えられません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.src + " into " + c.dst);
    TempDir dir;
    fs::create_directories(dir / "A/proj/sub");
    fs::create_directory(dir / "B");
    write_bytes(dir / "A/proj/x.txt", "X");
    write_bytes(dir / "A/proj/sub/y.txt", "Y");
    fs::create_directory_symlink(dir / "A/proj", dir / "B/same_proj");
    fs::create_directory_symlink(dir / "A", dir / "B/same_a");
    const std::vector<std::string> before = tree_of(dir / "A");

    try {
      merge_folder(u8(dir / c.src), u8(dir / c.dst), c.mode);
      ADD_FAILURE() << "the merge went ahead";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_EQ(tree_of(dir / "A"), before);
    EXPECT_EQ(trashed(), std::vector<std::string>{});
  }
}

// The folder being copied is reachable again inside itself through a bind
// mount, which no path comparison can see: the copy must stop there.
TEST_F(FileOpsGuards, ACopyThatMeetsItselfThroughABindMountStops) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(dir / "A/sub/door");
  fs::create_directory(dir / "dest");
  write_bytes(dir / "A/file.txt", "F");
  if (::mount(u8(dir / "dest").c_str(), u8(dir / "A/sub/door").c_str(), nullptr, MS_BIND,
              nullptr) != 0)
    GTEST_SKIP() << "bind mount failed: " << std::strerror(errno);
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{dir / "A/sub/door"};

  const json got = pasted(ctx, {u8(dir / "A")}, u8(dir / "dest"), "copy", "rename");

  EXPECT_EQ(got, (json{{"done", 0}, {"errors", {"A: フォルダを自分の中へは入れられません"}}}));
  EXPECT_EQ(read_bytes(dir / "A/file.txt"), "F");
}

// "B/proj" is "A/proj" itself, bind-mounted: its files are the source's own.
TEST_F(FileOpsGuards, AFolderBindMountedOverItsTwinIsTheSameFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
  for (const std::string mode : {"copy", "move"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    AppContext ctx(dir.path());
    fs::create_directories(dir / "A/proj");
    fs::create_directories(dir / "B/proj");
    write_bytes(dir / "A/proj/1.txt", "1");
    write_bytes(dir / "A/proj/2.txt", "2");
    if (::mount(u8(dir / "A/proj").c_str(), u8(dir / "B/proj").c_str(), nullptr, MS_BIND,
                nullptr) != 0)
      GTEST_SKIP() << "bind mount failed: " << std::strerror(errno);
    struct Unmount {
      fs::path p;
      ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount{dir / "B/proj"};

    EXPECT_EQ(conflicts({u8(dir / "A/proj")}, u8(dir / "B")), json::array());
    const json got = pasted(ctx, {u8(dir / "A/proj")}, u8(dir / "B"), mode, "overwrite");
    EXPECT_EQ(got, (json{{"done", mode == "copy" ? 1 : 0}, {"errors", json::array()}}));
    EXPECT_THROW(merge_folder(u8(dir / "A/proj"), u8(dir / "B/proj"), mode), std::runtime_error);

    EXPECT_EQ(tree_of(dir / "A/proj"), (std::vector<std::string>{"1.txt", "2.txt"}));
    EXPECT_EQ(trashed(), std::vector<std::string>{});
    if (mode == "copy") {
      EXPECT_EQ(tree_of(dir / "B/proj (2)"), tree_of(dir / "A/proj"));
    }
  }
}

TEST_F(FileOpsGuards, DeleteRefusesPathsThatAreNotFullBeforeSendingAnything) {
  TempDir cwd;
  const fs::path old_cwd = fs::current_path();
  fs::current_path(cwd.path());
  struct Back {
    fs::path p;
    ~Back() { fs::current_path(p); }
  } back{old_cwd};
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(cwd / "victim.txt", "V");
  write_bytes(dir / "a.txt", "A");

  EXPECT_EQ(deleted(ctx, {"victim.txt"}), "フルパスではありません（victim.txt）");
  EXPECT_EQ(deleted(ctx, {u8(dir / "a.txt"), ""}), "場所が指定されていません");
  EXPECT_EQ(read_bytes(cwd / "victim.txt"), "V");
  EXPECT_EQ(read_bytes(dir / "a.txt"), "A");
  EXPECT_EQ(trashed(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zelmo
