/*
 * Runs the folder walk on real files in a temporary directory and compares the paths found, order
 * included. The fixture builds a tree from a list of relative paths and returns the results as
 * relative paths too. Expected lists are written with "/" and turned into the platform's form
 * before the comparison. The last test checks the folder rule alone, without touching the disk.
 */
#include "search/grep_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
using testing::TempDir;
using testing::write_bytes;

// A relative path written with "/" in the platform's own form; a final "/"
// is the test's own mark of a folder and stays.
std::string native(std::string rel) {
  // Stopping one short leaves a final "/" alone, and adding to i rather than subtracting from the
  // size keeps an empty string from wrapping round.
  for (std::size_t i = 0; i + 1 < rel.size(); ++i)
    if (rel[i] == '/') rel[i] = static_cast<char>(fs::path::preferred_separator);
  return rel;
}

List natives(List rels) {
  for (std::string& r : rels) r = native(r);
  return rels;
}

// Each test gets its own fixture object and with it its own directory, so trees do not mix.
class GrepFilesTest : public ::testing::Test {
 protected:
  // Files (names ending in "/" are folders) under the tree's root.
  void make(const List& entries) {
    for (const std::string& e : entries) {
      const fs::path p = path_from_utf8(root() + "/" + e);
      if (e.ends_with("/")) {
        fs::create_directories(p);
      } else {
        // Parents are made on the way, so "Sub2/d.txt" needs no "Sub2/" entry before it.
        fs::create_directories(p.parent_path());
        write_bytes(p, "x");
      }
    }
  }

  std::string root() const { return path_to_utf8(tmp_.path()); }

  List files(bool recursive, const List& exts, bool hidden) const {
    List out;
    for (const GrepEntry& e : grep_files(root(), recursive, exts, hidden))
      out.emplace_back(e.rel());
    return out;
  }

  List names(bool recursive, bool hidden) const {
    List out;
    grep_names(root(), recursive, hidden, [&](const GrepEntry& e) {
      // The walk gives folders without a trailing separator; the mark is added here so that the
      // expected lists can tell folders from files.
      out.emplace_back(std::string(e.rel()) + (e.is_dir ? "/" : ""));
      return true;
    });
    return out;
  }

  TempDir tmp_;
};

// Names differ in more than case: the Windows file system does not tell
// "b.txt" from "B.txt".
const List TREE = {
    "bb.txt",
    "B.txt",
    "a.TXT",
    "~$lock.txt",
    "x.bin",
    ".env.txt",
    "sub/",
    "sub/c.txt",
    "Sub2/d.txt",
    ".git/e.txt",
    ".svn/e.txt",
    "node_modules/e.txt",
    "__pycache__/e.txt",
    ".cache/f.txt",
    "sub/deep/g.txt",
    "sub/~$h.txt",
    "empty/",
    "日本/i.txt",
    "a.txt.bak",
};

// In byte order "." comes before capitals, capitals before small letters and the Japanese name
// last, hence "Sub2" ahead of "sub". ".env.txt" is found in all four cases because the dot rule
// concerns folders, not files. Turning hidden on adds only ".cache/f.txt", after the files of the
// top folder.
TEST_F(GrepFilesTest, WalksTopDownInCodePointOrderThroughKeptFolders) {
  make(TREE);
  struct Case {
    bool recursive;
    bool hidden;
    List want;
  };
  const Case cases[] = {
      {true,
       false,
       {".env.txt", "B.txt", "a.TXT", "bb.txt", "Sub2/d.txt", "sub/c.txt", "sub/deep/g.txt",
        "日本/i.txt"}},
      {true,
       true,
       {".env.txt", "B.txt", "a.TXT", "bb.txt", ".cache/f.txt", "Sub2/d.txt", "sub/c.txt",
        "sub/deep/g.txt", "日本/i.txt"}},
      {false, false, {".env.txt", "B.txt", "a.TXT", "bb.txt"}},
      {false, true, {".env.txt", "B.txt", "a.TXT", "bb.txt"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(files(c.recursive, {".txt"}, c.hidden), natives(c.want))
        << "recursive " << c.recursive << " hidden " << c.hidden;
}

TEST_F(GrepFilesTest, KeepsOnlyTheListedExtensions) {
  make({"a.md", "b.MD", "c.txt", "d.markdown", "e", "f.md.txt"});
  // Only the end of the name counts: "f.md.txt" is no ".md" file, and "d.markdown" does not end in
  // ".md" either.
  EXPECT_EQ(files(true, {".md"}, false), (List{"a.md", "b.MD"}));
  EXPECT_EQ(files(true, {".md", ".txt"}, false), (List{"a.md", "b.MD", "c.txt", "f.md.txt"}));
  // With no extensions given nothing can match, so the walk itself falls back to no default.
  EXPECT_EQ(files(true, {}, false), List{});
}

TEST_F(GrepFilesTest, NameModeTakesFoldersAndFilesTogetherUnfiltered) {
  make(TREE);
  // Recursive: kept sub-folders and every file of a folder sorted together,
  // then the sub-folders' contents.
  EXPECT_EQ(names(true, false),
            natives({".env.txt", "B.txt", "Sub2/", "a.TXT", "a.txt.bak", "bb.txt", "empty/", "sub/",
                     "x.bin", "~$lock.txt", "日本/", "Sub2/d.txt", "sub/c.txt", "sub/deep/",
                     "sub/~$h.txt", "sub/deep/g.txt", "日本/i.txt"}));
  // Not recursive: every entry, hidden and skipped folders included.
  EXPECT_EQ(names(false, false),
            natives({".cache/", ".env.txt", ".git/", ".svn/", "B.txt", "Sub2/", "__pycache__/",
                     "a.TXT", "a.txt.bak", "bb.txt", "empty/", "node_modules/", "sub/", "x.bin",
                     "~$lock.txt", "日本/"}));
}

TEST_F(GrepFilesTest, NameModeStopsWhenTheVisitorSaysSo) {
  make({"a.txt", "b.txt", "c.txt"});
  List seen;
  const bool finished = grep_names(root(), true, false, [&](const GrepEntry& e) {
    seen.emplace_back(e.name());
    // True after the first name and false after the second: the refused entry has been seen, and
    // "c.txt" is not reached.
    return seen.size() < 2;
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(seen, (List{"a.txt", "b.txt"}));
}

TEST_F(GrepFilesTest, EntriesCarryFullPathRelativePathAndName) {
  make({"sub/deep/g.txt"});
  const std::vector<GrepEntry> found = grep_files(root(), true, {".txt"}, false);
  // An assertion that ends the test, since the lines below index the first element.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, path_to_utf8(tmp_.path() / "sub" / "deep" / "g.txt"));
  EXPECT_EQ(found[0].rel(), native("sub/deep/g.txt"));
  EXPECT_EQ(found[0].name(), "g.txt");
  EXPECT_FALSE(found[0].is_dir);
}

TEST_F(GrepFilesTest, AFolderThatCannotBeListedIsPassedOverOnlyWhenRecursive) {
  make({"a.txt"});
  // A file stands in for a folder that cannot be listed: running as an
  // administrator, no access right keeps a real folder closed.
  for (const std::string& folder : {root() + "/a.txt", root() + "/missing"}) {
    EXPECT_TRUE(grep_files(folder, true, {".txt"}, false).empty()) << folder;
    EXPECT_THROW(grep_files(folder, false, {".txt"}, false), std::runtime_error) << folder;
    EXPECT_THROW(grep_names(folder, false, false, [](const GrepEntry&) { return true; }),
                 std::runtime_error)
        << folder;
    // True although nothing was listed, because only a refusal by the visitor makes the answer
    // false.
    EXPECT_TRUE(grep_names(folder, true, false, [](const GrepEntry&) { return true; }));
  }
}

TEST(EntersFolder, SkipListAlwaysDotFoldersOnlyWhenHidden) {
  struct Case {
    std::string_view name;
    bool plain;
    bool hidden;
  };
  // "Node_Modules" and ".GIT" show that the skip list is matched by exact case: the first is
  // entered either way, the second only with hidden folders on.
  const Case cases[] = {
      {".git", false, false},        {".svn", false, false},       {"node_modules", false, false},
      {"__pycache__", false, false}, {".cache", false, true},      {"git", true, true},
      {".GIT", false, true},         {"Node_Modules", true, true}, {"src", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(enters_folder(c.name, false), c.plain) << c.name;
    EXPECT_EQ(enters_folder(c.name, true), c.hidden) << c.name;
  }
}

}  // namespace
}  // namespace zelmo
