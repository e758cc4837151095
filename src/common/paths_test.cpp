/*
 * Runs the path functions over tables of literal inputs and expected strings, covering the Windows
 * and the POSIX rules in the same run. Every call that takes a style names it, so the results do
 * not depend on the host or on NATIVE_PATH_STYLE. The loops use EXPECT checks, which let later
 * rows run after a failure, and a trace names the failing row. Paths are handled as text only, so
 * no row needs a file or folder to exist.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo {
namespace {

constexpr auto WIN = PathStyle::windows;
constexpr auto POSIX = PathStyle::posix;

// Parent, base and root are the answers for the raw input, not for the normal form, so each
// function has to do its own resolving.
struct FormCase {
  PathStyle style;
  std::string input;
  std::string normal;
  std::string parent;
  std::string base;
  bool root;
};

TEST(Paths, NormalFormParentBaseAndRoot) {
  // In "a\..\..\b" the first ".." cancels a; the second finds nothing to cancel and no root to
  // stop at, so it stays and gives "..\b". In "C:\a\..\.." the root absorbs the second one. "C:"
  // is no root because it means that drive's current folder.
  const std::vector<FormCase> cases = {
      {WIN, "", "", "", "", false},
      {WIN, "C:/Users/name/", "C:\\Users\\name", "C:\\Users", "name", false},
      {WIN, "C:\\Users", "C:\\Users", "C:\\", "Users", false},
      {WIN, "C:\\", "C:\\", "", "", true},
      {WIN, "C:/", "C:\\", "", "", true},
      {WIN, "C:", "C:", "", "", false},
      {WIN, "C:x\\y", "C:x\\y", "C:x", "y", false},
      {WIN, "C:\\..\\x", "C:\\x", "C:\\", "x", false},
      {WIN, "C:\\a\\..\\..", "C:\\", "", "", true},
      {WIN, "C:\\a\\.\\\\b\\", "C:\\a\\b", "C:\\a", "b", false},
      {WIN, "\\\\srv\\share", "\\\\srv\\share", "", "", true},
      {WIN, "\\\\srv\\share\\", "\\\\srv\\share", "", "", true},
      {WIN, "//srv/share/x/", "\\\\srv\\share\\x", "\\\\srv\\share", "x", false},
      {WIN, "\\\\srv\\share\\x\\..\\", "\\\\srv\\share", "", "", true},
      {WIN, "\\\\srv\\share\\..\\other", "\\\\srv\\share\\other", "\\\\srv\\share", "other", false},
      {WIN, "..\\a", "..\\a", "..", "a", false},
      {WIN, "a\\..\\..\\b", "..\\b", "..", "b", false},
      {WIN, "a/b", "a\\b", "a", "b", false},
      {WIN, "a", "a", "", "a", false},
      {WIN, "a\\..", ".", "", ".", false},
      {POSIX, "", "", "", "", false},
      {POSIX, "/", "/", "", "", true},
      {POSIX, "//usr///lib/", "/usr/lib", "/usr", "lib", false},
      {POSIX, "/usr", "/usr", "/", "usr", false},
      {POSIX, "/../x", "/x", "/", "x", false},
      {POSIX, "/a/../..", "/", "", "", true},
      {POSIX, "../a", "../a", "..", "a", false},
      {POSIX, "./a/./b/.", "a/b", "a", "b", false},
      // A backslash is an ordinary character in a POSIX name.
      {POSIX, "a\\b/c", "a\\b/c", "a\\b", "c", false},
      {POSIX, "C:/x", "C:/x", "C:", "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.style == WIN ? "windows: " : "posix: ") + c.input);
    EXPECT_EQ(normal_form(c.input, c.style), c.normal);
    EXPECT_EQ(parent_of(c.input, c.style), c.parent);
    EXPECT_EQ(base_name(c.input, c.style), c.base);
    EXPECT_EQ(is_root(c.input, c.style), c.root);
    // The normal form is a fixed point.
    EXPECT_EQ(normal_form(c.normal, c.style), c.normal);
  }
}

// The parser cuts the input by the length of this result, so it has to be a literal prefix:
// "\\srv\share\x" gives 12 characters, including the separator after the share.
TEST(Paths, RootOfKeepsSeparatorsAsWritten) {
  EXPECT_EQ(root_of("C:/x", WIN), "C:/");
  EXPECT_EQ(root_of("c:x", WIN), "c:");
  EXPECT_EQ(root_of("\\\\srv\\share\\x", WIN), "\\\\srv\\share\\");
  EXPECT_EQ(root_of("//srv/share", WIN), "//srv/share");
  EXPECT_EQ(root_of("\\x", WIN), "\\");
  EXPECT_EQ(root_of("x\\y", WIN), "");
  EXPECT_EQ(root_of("/x", POSIX), "/");
  EXPECT_EQ(root_of("\\x", POSIX), "");
}

TEST(Paths, ComparisonKeys) {
  struct Case {
    PathStyle style;
    std::string a, b;
    bool same;
  };
  // The "Ärger" row needs lower-casing that reaches past ASCII. "C:Data" and "C:\Data" stay apart
  // because the first depends on the drive's current folder.
  const std::vector<Case> cases = {
      {WIN, "C:\\Data", "c:\\data\\", true},          {WIN, "C:/Data/./Sub/..", "c:\\DATA", true},
      {WIN, "\\\\SRV\\Share\\", "//srv/share", true}, {WIN, "C:\\Ärger", "c:\\ärger", true},
      {WIN, "C:\\Data", "D:\\Data", false},           {WIN, "C:Data", "C:\\Data", false},
      {POSIX, "/home/a/", "//home//a", true},         {POSIX, "/Home", "/home", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(same_path(c.a, c.b, c.style), c.same);
    EXPECT_EQ(compare_key(c.a, c.style) == compare_key(c.b, c.style), c.same);
  }
  // Fixes the key's exact spelling, which comparing two keys with each other cannot show.
  EXPECT_EQ(compare_key("C:/Data/", WIN), "c:\\data");
}

TEST(Paths, IsAbsolute) {
  struct Case {
    PathStyle style;
    std::string path;
    bool absolute;
  };
  // On Windows "\x" lacks a drive and "C:x" depends on a current folder, so neither is absolute
  // although root_of finds a root in both.
  const std::vector<Case> cases = {
      {WIN, "C:\\x", true},    {WIN, "c:/", true},  {WIN, "\\\\srv\\share", true},
      {WIN, "C:x", false},     {WIN, "\\x", false}, {WIN, "x", false},
      {WIN, "", false},        {POSIX, "/x", true}, {POSIX, "x/", false},
      {POSIX, "C:\\x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_absolute(c.path, c.style), c.absolute);
  }
}

TEST(Paths, JoinUsesOneSeparator) {
  struct Case {
    PathStyle style;
    std::string base, name, joined;
  };
  // The result is not normalized; only separators at the end of the base go, and never those of
  // its root. "C:\a\\" loses two before one is added, while "C:\" is all root and already ends in
  // one. For "\x" on a share, the base shrinks to "\\srv\share" first.
  const std::vector<Case> cases = {
      {WIN, "C:\\a", "b", "C:\\a\\b"},
      {WIN, "C:\\a\\\\", "b", "C:\\a\\b"},
      {WIN, "C:\\", "b", "C:\\b"},
      {WIN, "C:", "b", "C:b"},  // a separator here would change the meaning
      {WIN, "\\\\srv\\share", "b", "\\\\srv\\share\\b"},
      {WIN, "C:\\a", "D:\\b", "D:\\b"},
      {WIN, "C:\\a", "D:b", "D:b"},
      {WIN, "C:\\a", "\\\\srv\\share", "\\\\srv\\share"},
      {WIN, "C:\\a\\b", "\\x", "C:\\x"},
      {WIN, "\\\\srv\\share\\a", "\\x", "\\\\srv\\share\\x"},
      {WIN, "", "b", "b"},
      {WIN, "a", "", "a"},
      {POSIX, "/usr", "lib", "/usr/lib"},
      {POSIX, "/usr//", "lib", "/usr/lib"},
      {POSIX, "/", "lib", "/lib"},
      {POSIX, "/usr", "/etc", "/etc"},
      {POSIX, "a", "C:x", "a/C:x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base + " + " + c.name);
    EXPECT_EQ(join_path(c.base, c.name, c.style), c.joined);
  }
}

// Characters go one at a time whatever their kind, so the mixed tail "\/\" disappears completely.
TEST(Paths, StripTrailingSeparators) {
  EXPECT_EQ(strip_trailing_separators("a\\/\\"), "a");
  EXPECT_EQ(strip_trailing_separators("a/b"), "a/b");
  EXPECT_EQ(strip_trailing_separators(""), "");
}

TEST(Paths, Separators) {
  EXPECT_TRUE(is_separator('\\', WIN));
  EXPECT_TRUE(is_separator('/', WIN));
  EXPECT_FALSE(is_separator('\\', POSIX));
  EXPECT_EQ(preferred_separator(WIN), '\\');
  EXPECT_EQ(preferred_separator(POSIX), '/');
}

}  // namespace
}  // namespace zelmo
