#include "files/file_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

constexpr auto WIN = PathStyle::windows;
constexpr auto POSIX = PathStyle::posix;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

TEST(FileOps, NumberedNameSplitsAtTheLastDotExceptALeadingOne) {
  struct Case {
    std::string name;
    int n;
    bool folder;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"report.xlsx", 2, false, "report (2).xlsx"},
      {"archive.tar.gz", 2, false, "archive.tar (2).gz"},
      {".bashrc", 2, false, ".bashrc (2)"},
      {".config.bak", 3, false, ".config (3).bak"},
      {"README", 4, false, "README (4)"},
      {"data.old", 2, true, "data.old (2)"},
      {"写真.jpeg", 10, false, "写真 (10).jpeg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(numbered_name(c.name, c.n, c.folder), c.want) << c.name;
}

TEST(FileOps, SameOrInsideComparesWholeComponentsByKey) {
  struct Case {
    PathStyle style;
    std::string path;
    std::string folder;
    bool want;
  };
  const std::vector<Case> cases = {
      {POSIX, "/a/b", "/a/b", true},
      {POSIX, "/a/b/c", "/a/b", true},
      {POSIX, "/a/b/", "/a/b", true},
      {POSIX, "/a/bc", "/a/b", false},
      {POSIX, "/a", "/a/b", false},
      {POSIX, "/A/b/c", "/a/b", false},
      {POSIX, "/x", "/", true},
      {WIN, "C:\\Data\\Sub", "c:\\data", true},
      {WIN, "c:/data", "C:\\Data\\", true},
      {WIN, "C:\\Database", "C:\\Data", false},
      {WIN, "D:\\Data\\x", "C:\\Data", false},
      {WIN, "C:\\x", "C:\\", true},
      {WIN, "\\\\srv\\share\\x", "\\\\SRV\\Share", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_same_or_inside(c.path, c.folder, c.style), c.want) << c.path << " in " << c.folder;
}

TEST(FileOps, InFolderMeansTheParentIsThatFolder) {
  struct Case {
    PathStyle style;
    std::string item;
    std::string dest;
    bool want;
  };
  const std::vector<Case> cases = {
      {POSIX, "/a/b/x.txt", "/a/b", true},
      {POSIX, "/a/b/x.txt", "/a/b/", true},
      {POSIX, "/a/b/c/x.txt", "/a/b", false},
      {POSIX, "/A/b/x.txt", "/a/b", false},
      {POSIX, "/", "/", false},
      {WIN, "C:\\Users\\me\\x.txt", "c:\\users\\ME", true},
      {WIN, "C:/Users/me/x.txt", "C:\\Users\\me", true},
      {WIN, "C:\\x.txt", "C:\\", true},
      {WIN, "C:\\Users\\x.txt", "C:\\Users\\me", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_in_folder(c.item, c.dest, c.style), c.want) << c.item << " / " << c.dest;
}

TEST(FileOps, NewNamesAreTrimmedAndForbiddenCharactersRefused) {
  struct Case {
    std::string input;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"  memo.txt\t", "memo.txt"},
      {"\xE3\x80\x80新しいフォルダ\xE3\x80\x80", "新しいフォルダ"},  // full-width blanks
      {"a b", "a b"},
      {"", std::nullopt},
      {" \xE3\x80\x80 ", std::nullopt},
      {"a\\b", std::nullopt}, {"a/b", std::nullopt}, {"a:b", std::nullopt},
      {"a*b", std::nullopt},  {"a?b", std::nullopt}, {"a\"b", std::nullopt},
      {"a<b", std::nullopt},  {"a>b", std::nullopt}, {"a|b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(checked_new_name(c.input), c.want) << c.input;
  EXPECT_STREQ(BAD_NAME_MESSAGE, "使えない文字が入っています（\\ / : * ? \" < > |）");
}

TEST(FileOps, UniqueNameTakesTheFirstFreeNumber) {
  TempDir dir;
  write_bytes(dir / "report.xlsx", "");
  write_bytes(dir / "archive.tar.gz", "");
  write_bytes(dir / ".bashrc", "");
  write_bytes(dir / "a.txt", "");
  write_bytes(dir / "a (2).txt", "");
  fs::create_directory(dir / "data.old");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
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
      {"dangling", "dangling (2)"},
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
  const std::vector<Case> cases = {
      {"a.txt", "  b.txt ", "", "b.txt"},
      // Linux names differ by case, so this is an ordinary rename.
      {"a.txt", "A.txt", "", "A.txt"},
      {"a.txt", "a.txt", "", "a.txt"},
      {"a.txt", "other.txt", NAME_TAKEN_MESSAGE, "a.txt"},
      {"a.txt", "sub", NAME_TAKEN_MESSAGE, "a.txt"},
      {"a.txt", "c:d.txt", BAD_NAME_MESSAGE, "a.txt"},
      {"a.txt", "", BAD_NAME_MESSAGE, "a.txt"},
      {"a.txt", "   ", BAD_NAME_MESSAGE, "a.txt"},
      {"sub", "renamed", "", "renamed"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_bytes(dir / "a.txt", "A");
    write_bytes(dir / "other.txt", "O");
    fs::create_directory(dir / "sub");
    EXPECT_EQ(rename_item(u8(dir / c.from), c.to), c.want_error) << c.from << " -> " << c.to;
    EXPECT_TRUE(fs::exists(dir / c.want_name)) << c.from << " -> " << c.to;
    if (c.want_name != c.from) {
      EXPECT_FALSE(fs::exists(dir / c.from)) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(testing::read_bytes(dir / "other.txt"), "O");
  }
}

TEST(FileOps, RenameOfAMissingItemGivesTheSystemText) {
  TempDir dir;
  const std::string error = rename_item(u8(dir / "gone.txt"), "new.txt");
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
  const std::vector<Case> cases = {
      {"", " 新しいフォルダ ", "", "新しいフォルダ"},
      {"", "data.old", "", "data.old"},
      {"", "taken", NAME_TAKEN_MESSAGE, ""},
      {"", "file.txt", NAME_TAKEN_MESSAGE, ""},
      {"", "a?b", BAD_NAME_MESSAGE, ""},
      {"", "", BAD_NAME_MESSAGE, ""},
      {"missing", "x", "*", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    write_bytes(dir / "file.txt", "F");
    const std::string error = make_folder(u8(dir / c.parent), c.name);
    if (c.want_error == "*") {
      EXPECT_FALSE(error.empty() || error == NAME_TAKEN_MESSAGE || error == BAD_NAME_MESSAGE) << error;
    } else {
      EXPECT_EQ(error, c.want_error) << c.name;
    }
    if (!c.made.empty()) {
      EXPECT_TRUE(fs::is_directory(dir / c.made)) << c.name;
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "file.txt"));
  }
}

TEST(FileOps, PasteConflictsListsNamesTakenInTheDestinationOnly) {
  TempDir dir;
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "dest");
  for (const char* name : {"src/a.txt", "src/b.txt", "src/folder", "dest/a.txt", "dest/folder",
                           "dest/own.txt"})
    write_bytes(dir / name, "");
  const std::vector<std::string> items = {u8(dir / "src/a.txt"), u8(dir / "src/b.txt"),
                                          u8(dir / "src/folder"), u8(dir / "dest/own.txt")};
  EXPECT_EQ(paste_conflicts(items, u8(dir / "dest")), json::array({"a.txt", "folder"}));
  EXPECT_EQ(paste_conflicts({u8(dir / "dest/own.txt")}, u8(dir / "dest") + "/"), json::array());
}

}  // namespace
}  // namespace zelmo
