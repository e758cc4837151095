// The file operations on real files: unique names, rename, new folders,
// paste conflicts, refusals of paths that are not full, and links.
#include "files/file_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/json.h"
#include "files/file_ops_json_test.h"
#include "files/file_times.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::conflicts;
using testing::pasted;
using testing::TempDir;
using testing::write_bytes;

// The answers in the form the page receives them.

constexpr auto WIN = PathStyle::windows;
constexpr auto POSIX = PathStyle::posix;

// The operations take and answer UTF-8 text, so paths are converted before a call or a comparison.
std::string u8(const fs::path& p) { return path_to_utf8(p); }

TEST(FileOps, UniqueNameTakesTheFirstFreeNumber) {
  TempDir dir;
  write_bytes(dir / "report.xlsx", "");
  write_bytes(dir / "archive.tar.gz", "");
  write_bytes(dir / ".bashrc", "");
  write_bytes(dir / "a.txt", "");
  // With a.txt and its number 2 both taken, the search has to go on to "a (3).txt".
  write_bytes(dir / "a (2).txt", "");
  // unique_name is not told that this is a folder. It has to look at the disk to number the whole
  // name instead of giving "data (2).old".
  fs::create_directory(dir / "data.old");
  struct Case {
    std::string name;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"fresh.txt", "fresh.txt"},
      {"report.xlsx", "report (2).xlsx"},
      {"archive.tar.gz", "archive.tar (2).gz"},
      {".bashrc", ".bashrc (2)"},
      {"a.txt", "a (3).txt"},
      {"data.old", "data.old (2)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unique_name(u8(dir.path()), c.name), u8(dir / c.want)) << c.name;
}

TEST(FileOps, RenameItem) {
  struct Case {
    std::string from;
    std::string to;
    std::string want_error;
    std::string want_name;  // the name that holds the content afterwards
  };
  // The new name is trimmed before it is judged, so " .. " counts as "..". Giving an item its own
  // name succeeds and changes nothing, although that name is taken. A folder in the way blocks the
  // name just as a file does.
  const std::vector<Case> cases = {
      {"a.txt", "  b.txt ", "", "b.txt"},
      {"a.txt", "a.txt", "", "a.txt"},
      {"a.txt", "other.txt", NAME_TAKEN_MESSAGE, "a.txt"},
      {"a.txt", "sub", NAME_TAKEN_MESSAGE, "a.txt"},
      {"a.txt", "c:d.txt", BAD_NAME_MESSAGE, "a.txt"},
      {"a.txt", "", BAD_NAME_MESSAGE, "a.txt"},
      {"a.txt", "   ", BAD_NAME_MESSAGE, "a.txt"},
      // These name the folder itself or its parent, which already "exist".
      {"a.txt", ".", DOT_NAME_MESSAGE, "a.txt"},
      {"a.txt", " .. ", DOT_NAME_MESSAGE, "a.txt"},
      {"sub", "..", DOT_NAME_MESSAGE, "sub"},
      {"sub", "renamed", "", "renamed"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_bytes(dir / "a.txt", "A");
    write_bytes(dir / "other.txt", "O");
    fs::create_directory(dir / "sub");
    EXPECT_EQ(rename_item(u8(dir / c.from), c.to), c.want_error) << c.from << " -> " << c.to;
    EXPECT_TRUE(fs::exists(dir / c.want_name)) << c.from << " -> " << c.to;
    // After a refusal the expected name is the old one, so there is nothing more to check. After a
    // real rename the old name must be gone, which a copy would not achieve.
    if (c.want_name != c.from) {
      EXPECT_FALSE(fs::exists(dir / c.from)) << c.from << " -> " << c.to;
    }
    // A plain POSIX rename would replace other.txt without a word. Its content shows that the
    // taken name was refused before any harm.
    EXPECT_EQ(testing::read_bytes(dir / "other.txt"), "O");
  }
}

TEST(FileOps, RenameToAnotherNameOfTheSameFileIsRefused) {
  TempDir dir;
  write_bytes(dir / "a.txt", "A");
  // Both names lead to one file, so a test for "same file" alone would take this for a mere change
  // of spelling. POSIX rename reports success here and leaves both names, which would look like a
  // rename that did nothing.
  fs::create_hard_link(dir / "a.txt", dir / "b.txt");
  EXPECT_EQ(rename_item(u8(dir / "a.txt"), "b.txt"), NAME_TAKEN_MESSAGE);
  EXPECT_TRUE(fs::exists(dir / "a.txt"));
  EXPECT_TRUE(fs::exists(dir / "b.txt"));
}

TEST(FileOps, RenameOfAMissingItemGivesTheSystemText) {
  TempDir dir;
  const std::string error = rename_item(u8(dir / "gone.txt"), "new.txt");
  // The wording depends on the system, so the test asks only for some text that is not the one for
  // a taken name.
  EXPECT_NE(error, "");
  EXPECT_NE(error, NAME_TAKEN_MESSAGE);
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
}

TEST(FileOps, MakeFolder) {
  struct Case {
    std::string parent;  // relative to the temporary folder
    std::string name;
    std::string want_error;  // "*" for any system text
    std::string made;        // expected new folder, or ""
  };
  // The last row expects a failure because the parent does not exist: make_folder makes one level
  // and not the folders above it.
  const std::vector<Case> cases = {
      {"", " 新しいフォルダ ", "", "新しいフォルダ"},
      {"", "data.old", "", "data.old"},
      {"", "taken", NAME_TAKEN_MESSAGE, ""},
      {"", "file.txt", NAME_TAKEN_MESSAGE, ""},
      {"", "a?b", BAD_NAME_MESSAGE, ""},
      {"", "", BAD_NAME_MESSAGE, ""},
      {"", ".", DOT_NAME_MESSAGE, ""},
      {"", "..", DOT_NAME_MESSAGE, ""},
      {"missing", "x", "*", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    write_bytes(dir / "file.txt", "F");
    const std::string error = make_folder(u8(dir / c.parent), c.name);
    // The system's text is not fixed, but it must not be empty or one of the two messages about
    // the name, which would blame the wrong thing.
    if (c.want_error == "*") {
      EXPECT_FALSE(error.empty() || error == NAME_TAKEN_MESSAGE || error == BAD_NAME_MESSAGE)
          << error;
    } else {
      EXPECT_EQ(error, c.want_error) << c.name;
    }
    if (!c.made.empty()) {
      EXPECT_TRUE(fs::is_directory(dir / c.made)) << c.name;
    }
    // The "file.txt" row asks for a folder under this file's name, and the file must come through
    // as a file.
    EXPECT_TRUE(fs::is_regular_file(dir / "file.txt"));
  }
}

TEST(FileOps, PasteConflictsListsNamesTakenInTheDestinationOnly) {
  TempDir dir;
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "dest");
  // Even the entries called "folder" are plain files here, since a conflict is about the name
  // alone.
  for (const char* name :
       {"src/a.txt", "src/b.txt", "src/folder", "dest/a.txt", "dest/folder", "dest/own.txt"})
    write_bytes(dir / name, "");
  // own.txt already lies in dest, so the only thing holding its name there is itself. That leaves
  // a.txt and folder as conflicts, while b.txt is free.
  const std::vector<std::string> items = {u8(dir / "src/a.txt"), u8(dir / "src/b.txt"),
                                          u8(dir / "src/folder"), u8(dir / "dest/own.txt")};
  EXPECT_EQ(conflicts(items, u8(dir / "dest")), json::array({"a.txt", "folder"}));
  // The trailing slash must not hide that dest is the item's own folder.
  EXPECT_EQ(conflicts({u8(dir / "dest/own.txt")}, u8(dir / "dest") + "/"), json::array());
}

TEST(FileOps, OnlyFullPathsAreWorkedOn) {
  struct Case {
    PathStyle style;
    std::string path;
    std::optional<std::string> want;
  };
  // No value means the path is accepted. "C:x.txt" depends on the current folder of drive C and
  // "\x.txt" on the current drive, so neither is full. "~" is expanded by shells, not by the file
  // system, which makes "~/a" an ordinary relative path.
  const std::vector<Case> cases = {
      {POSIX, "/home/me/a.txt", std::nullopt},
      {POSIX, "/", std::nullopt},
      {POSIX, "", "場所が指定されていません"},
      {POSIX, "victim.txt", "フルパスではありません（victim.txt）"},
      {POSIX, "./a", "フルパスではありません（./a）"},
      {POSIX, "~/a", "フルパスではありません（~/a）"},
      {WIN, "C:\\Users\\me", std::nullopt},
      {WIN, "\\\\srv\\share\\x", std::nullopt},
      {WIN, "C:x.txt", "フルパスではありません（C:x.txt）"},
      {WIN, "\\x.txt", "フルパスではありません（\\x.txt）"},
      {WIN, "x.txt", "フルパスではありません（x.txt）"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_refusal(c.path, c.style), c.want) << c.path;
}

// Runs a test inside a folder of its own, so a relative path would reach the
// files there.
class InWorkingFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The working folder belongs to the whole process, so the old one is kept here and must be put
    // back for the tests that follow.
    old_ = fs::current_path();
    fs::current_path(cwd_.path());
  }
  // GoogleTest calls this before the fixture's members are destroyed, so the process has left the
  // folder by the time cwd_ goes. Windows does not remove a folder that is some process's working
  // folder.
  void TearDown() override { fs::current_path(old_); }
  TempDir cwd_;
  fs::path old_;
};

TEST_F(InWorkingFolder, RelativeAndEmptyPathsAreRefusedNotResolved) {
  write_bytes(cwd_ / "victim.txt", "V");
  fs::create_directory(cwd_ / "sub");
  TempDir elsewhere;
  AppContext ctx(elsewhere.path());
  fs::create_directory(elsewhere / "dest");
  // The same name exists in both places with different content, so the reads at the end can tell
  // which file was touched.
  write_bytes(elsewhere / "victim.txt", "other");
  const std::string dest = u8(elsewhere / "dest");
  const std::string file = u8(elsewhere / "victim.txt");
  // The answer expected for one refused item: nothing done and a single error, which begins with
  // the item's name even when the destination is at fault.
  auto failed = [](const std::string& error) {
    return json{{"done", 0}, {"errors", json::array({error})}};
  };

  EXPECT_EQ(rename_item("victim.txt", "moved.txt"), "フルパスではありません（victim.txt）");
  EXPECT_EQ(rename_item("", "moved.txt"), NO_PATH_MESSAGE);
  EXPECT_EQ(make_folder("", "new"), NO_PATH_MESSAGE);
  EXPECT_EQ(make_folder("sub", "new"), "フルパスではありません（sub）");
  // "overwrite" is the mode in which a resolved relative path could cost a file, so the refusal
  // must not depend on it.
  for (const std::string same : {"rename", "overwrite"}) {
    EXPECT_EQ(pasted(ctx, {"victim.txt"}, dest, "move", same),
              failed("victim.txt: フルパスではありません（victim.txt）"));
    EXPECT_EQ(pasted(ctx, {file}, "", "copy", same),
              failed("victim.txt: 場所が指定されていません"));
    EXPECT_EQ(pasted(ctx, {file}, "sub", "move", same),
              failed("victim.txt: フルパスではありません（sub）"));
  }
  // A conflict list has no place for an error, so paths that are not full give an empty list. The
  // refusal itself comes from the paste.
  EXPECT_EQ(conflicts({file}, "."), json::array());
  EXPECT_EQ(conflicts({file}, ""), json::array());
  EXPECT_EQ(conflicts({"victim.txt"}, dest), json::array());

  EXPECT_EQ(testing::read_bytes(cwd_ / "victim.txt"), "V");
  // The two entries are victim.txt and sub. A third would mean that a relative or empty path was
  // resolved against the working folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd_.path()), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_empty(cwd_ / "sub"));
  EXPECT_TRUE(fs::is_empty(elsewhere / "dest"));
  EXPECT_EQ(testing::read_bytes(elsewhere / "victim.txt"), "other");
}

// A folder's copy keeps the exact modification times of its files and
// folders, fractions of a second included.
TEST(FileOps, PastedFoldersKeepExactTimes) {
  for (const std::string mode : {"copy", "move"}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    AppContext ctx(dir.path());
    const fs::path src = dir / "tree";
    fs::create_directories(src / "sub");
    fs::create_directory(dir / "dest");
    write_bytes(src / "sub" / "f.txt", "F");
    // The digits run down to the hundreds, so a copy that rounds fails: to the nearest million,
    // the file's value would end in 988'000'000 instead of 987'654'300. The empty path stands for
    // the tree's top folder.
    const std::vector<std::pair<fs::path, FileTime>> times = {
        {fs::path("sub") / "f.txt", FileTime{1'500'000'000'987'654'300}},
        {fs::path("sub"), FileTime{1'400'000'000'000'000'100}},
        {fs::path(), FileTime{1'300'000'000'500'000'000}},
    };
    // The times are set only once the whole tree exists, because making an entry changes the
    // modification time of the folder that holds it.
    for (const auto& [rel, time] : times) {
      std::error_code ec;
      ASSERT_TRUE(set_modification_time(src / rel, time, ec)) << ec.message();
    }

    EXPECT_EQ(pasted(ctx, {u8(src)}, u8(dir / "dest"), mode, "rename"),
              (json{{"done", 1}, {"errors", json::array()}}));

    // A copied folder's time holds only if it is set after the folder is filled, for the same
    // reason, so this also checks the order of the copy's steps.
    for (const auto& [rel, time] : times)
      EXPECT_EQ(modification_time(dir / "dest" / "tree" / rel), time) << u8(rel);
  }
}

}  // namespace
}  // namespace zelmo
