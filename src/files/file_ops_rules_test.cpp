// The pure name and path rules of the file operations, for both path
// styles on every host.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "files/file_ops.h"

namespace zelmo {
namespace {

// Feeds tables of names and paths to the text rules and compares the answers, without making a
// file or folder. The path style is an argument rather than the host's own, so drive letters and
// backslashes are checked as plain text. Each row is independent and a failing one prints its
// input, so one wrong rule does not hide the rows after it.
constexpr auto WIN = PathStyle::windows;
constexpr auto POSIX = PathStyle::posix;

TEST(FileOps, NumberedNameSplitsAtTheLastDotExceptALeadingOne) {
  struct Case {
    std::string name;
    int n;
    bool folder;
    std::string want;
  };
  // The folder flag decides the split: "data.old" as a folder keeps its name whole, while as a
  // file it would become "data (2).old". In ".config.bak" the leading dot is passed over and the
  // last one splits.
  const std::vector<Case> cases = {
      {"report.xlsx", 2, false, "report (2).xlsx"},
      {"archive.tar.gz", 2, false, "archive.tar (2).gz"},
      {".bashrc", 2, false, ".bashrc (2)"},
      {".config.bak", 3, false, ".config (3).bak"},
      {"README", 4, false, "README (4)"},
      {"data.old", 2, true, "data.old (2)"},
      {"写真.jpeg", 10, false, "写真 (10).jpeg"},
  };
  for (const Case& c : cases) EXPECT_EQ(numbered_name(c.name, c.n, c.folder), c.want) << c.name;
}

TEST(FileOps, SameOrInsideComparesWholeComponentsByKey) {
  struct Case {
    PathStyle style;
    std::string path;
    std::string folder;
    bool want;
  };
  // "/a/bc" begins with the text "/a/b" but is another component, so a bare prefix test would be
  // wrong. The roots "/" and "C:\" already end in a separator, so adding one more before comparing
  // would miss what is in them.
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
  // Only the direct parent counts: "/a/b/c/x.txt" is inside "/a/b" but not in it. The root has no
  // parent folder, so it is not in itself.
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
  // Trimming comes before the check for an empty name, so a name of blanks alone is refused.
  // Blanks within a name stay, as in "a b".
  const std::vector<Case> cases = {
      {"  memo.txt\t", "memo.txt"},
      {"\xE3\x80\x80新しいフォルダ\xE3\x80\x80", "新しいフォルダ"},  // full-width blanks
      {"a b", "a b"},
      {"", std::nullopt},
      {" \xE3\x80\x80 ", std::nullopt},
      {"a\\b", std::nullopt},
      {"a/b", std::nullopt},
      {"a:b", std::nullopt},
      {"a*b", std::nullopt},
      {"a?b", std::nullopt},
      {"a\"b", std::nullopt},
      {"a<b", std::nullopt},
      {"a>b", std::nullopt},
      {"a|b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(checked_new_name(c.input), c.want) << c.input;
  // The text lists the same nine characters that the table refuses one by one. EXPECT_STREQ
  // compares the characters, where EXPECT_EQ on C strings would compare addresses.
  EXPECT_STREQ(BAD_NAME_MESSAGE, "使えない文字が入っています（\\ / : * ? \" < > |）");
}

}  // namespace
}  // namespace zelmo
