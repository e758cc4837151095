// The file operations where Linux rules differ from Windows ones: names that
// differ only in case, names of dots, and symbolic links.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/json.h"
#include "files/file_ops.h"
#include "files/file_ops_json_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::conflicts;
using testing::pasted;
using testing::TempDir;
using testing::write_bytes;

// Works on real folders, one fresh TempDir for each case, chiefly with symbolic links that lead
// out of the pasted items or back into them. Paths are built with std::filesystem and go through
// u8, because the operations take and answer UTF-8 text. Paste answers are compared whole as JSON,
// then the disk is looked at separately. For that, tree_of lists a folder's entries, so that a
// refused paste which still left something behind shows up.
std::string u8(const fs::path& p) { return path_to_utf8(p); }

TEST(FileOps, ADanglingLinkTakesUpItsName) {
  TempDir dir;
  // "nowhere" is not created, so a check that follows the link would call the name free. The
  // answer "dangling (2)" needs a check of the link itself.
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  EXPECT_EQ(unique_name(u8(dir.path()), "dangling"), u8(dir / "dangling (2)"));
}

TEST(FileOps, RenameByCaseAndToDotsIsAnOrdinaryRename) {
  // Linux names differ by case, and "..." is a name like any other.
  for (const std::string to : {"A.txt", "..."}) {
    // Each name starts from a new folder, since the rename before it used up a.txt.
    TempDir dir;
    write_bytes(dir / "a.txt", "A");
    EXPECT_EQ(rename_item(u8(dir / "a.txt"), to), "") << to;
    EXPECT_EQ(testing::read_bytes(dir / to), "A") << to;
    EXPECT_FALSE(fs::exists(dir / "a.txt")) << to;
  }
}

// Every entry below `root`, links not followed.
std::vector<std::string> tree_of(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it)
    out.push_back(u8(it->path().lexically_relative(root)));
  // Directory iteration has no set order, so only a sorted list can be compared with a written
  // one.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FileOps, AFolderPastedThroughALinkIntoItselfIsRefused) {
  struct Case {
    std::string mode;
    std::string link_to;  // inside the folder "A"
  };
  // The empty target makes the link lead to A itself, the others to folders one and two levels
  // below it.
  const std::vector<Case> cases = {
      {"copy", ""}, {"move", ""}, {"copy", "sub"}, {"move", "sub"}, {"copy", "sub/deeper"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " into A/" + c.link_to);
    TempDir dir;
    AppContext ctx(dir.path());
    fs::create_directories(dir / "A/sub/deeper");
    write_bytes(dir / "A/file.txt", "F");
    fs::create_directory(dir / "B");
    // The destination is spelled B/into, which has nothing of A in its text. Only resolving the
    // link shows that the paste would put A inside itself.
    fs::create_directory_symlink(dir / "A" / c.link_to, dir / "B/into");
    const std::vector<std::string> before = tree_of(dir / "A");

    EXPECT_EQ(pasted(ctx, {u8(dir / "A")}, u8(dir / "B/into"), c.mode, "rename"),
              (json{{"done", 0}, {"errors", {"A: フォルダを自分の中へは入れられません"}}}));
    EXPECT_EQ(tree_of(dir / "A"), before);
  }
}

TEST(FileOps, ALinkToTheItemsOwnFolderLeadsToThatFolder) {
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(dir / "A/proj");
  write_bytes(dir / "A/file.txt", "F");
  write_bytes(dir / "A/proj/in.txt", "I");
  fs::create_directory(dir / "B");
  fs::create_directory_symlink(dir / "A", dir / "B/same");
  const std::vector<std::string> items = {u8(dir / "A/file.txt"), u8(dir / "A/proj")};

  // Both names exist in B/same when seen through the link, but they are the pasted items
  // themselves and so no conflict.
  EXPECT_EQ(conflicts(items, u8(dir / "B/same")), json::array());
  // A move into the folder the items are already in does nothing at all.
  EXPECT_EQ(pasted(ctx, items, u8(dir / "B/same"), "move", "rename"),
            (json{{"done", 0}, {"errors", json::array()}}));
  EXPECT_EQ(tree_of(dir / "A"), (std::vector<std::string>{"file.txt", "proj", "proj/in.txt"}));
  // A copy there gets numbered names beside the originals.
  EXPECT_EQ(pasted(ctx, items, u8(dir / "B/same"), "copy", "rename"),
            (json{{"done", 2}, {"errors", json::array()}}));
  EXPECT_EQ(testing::read_bytes(dir / "A/file (2).txt"), "F");
  EXPECT_EQ(testing::read_bytes(dir / "A/proj (2)/in.txt"), "I");
}

TEST(FileOps, FolderCopiesTakeLinksAsLinksSoNoCopyWalksIntoItself) {
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directories(dir / "tree/sub");
  fs::create_directory(dir / "dest");
  write_bytes(dir / "tree/sub/f.txt", "F");
  fs::create_directory_symlink("..", dir / "tree/up");
  fs::create_directory_symlink("../..", dir / "tree/sub/loop");
  // This link has an absolute target, the two above relative ones. A copy that followed any of
  // them would come back to a folder it is already in.
  fs::create_directory_symlink(dir / "tree", dir / "tree/self");

  // The order matters: the copy leaves the original in place and takes the name "tree" in dest, so
  // the move after it ends up as "tree (2)".
  for (const std::string mode : {"copy", "move"})
    EXPECT_EQ(pasted(ctx, {u8(dir / "tree")}, u8(dir / "dest"), mode, "rename"),
              (json{{"done", 1}, {"errors", json::array()}}))
        << mode;

  // The copy and the moved original, side by side in "dest".
  for (const char* name : {"tree", "tree (2)"}) {
    const fs::path t = dir / "dest" / name;
    EXPECT_EQ(tree_of(t), (std::vector<std::string>{"self", "sub", "sub/f.txt", "sub/loop", "up"}))
        << name;
    EXPECT_EQ(fs::read_symlink(t / "up"), "..");
    EXPECT_EQ(fs::read_symlink(t / "sub/loop"), "../..");
    // The link text stays as written, so it still names the old place, although the move has taken
    // that folder away. read_symlink does not need the target to exist.
    EXPECT_EQ(fs::read_symlink(t / "self"), dir / "tree");
  }
}

}  // namespace
}  // namespace zelmo
