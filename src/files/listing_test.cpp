// Folder listing: how a folder is named and keyed, which entries are shown,
// and the table of reads that still hang.
#include "files/listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelmo {
namespace {

TEST(FolderName, NormalFormParentAndKey) {
  struct Case {
    const char* in;
    PathStyle style;
    const char* path;
    const char* parent;
  };
  // Roots keep their closing separator and have no parent, and a share root such as \\srv\share
  // counts as one, so going up stops there. In the fifth row the doubled slash collapses, "."
  // drops out and "a/.." cancels, which leaves /home/u/b.
  const Case cases[] = {
      {"C:/Users/name/", PathStyle::windows, "C:\\Users\\name", "C:\\Users"},
      {"C:\\", PathStyle::windows, "C:\\", ""},
      {"\\\\srv\\share\\docs\\", PathStyle::windows, "\\\\srv\\share\\docs", "\\\\srv\\share"},
      {"\\\\srv\\share", PathStyle::windows, "\\\\srv\\share", ""},
      {"/home//u/./a/../b/", PathStyle::posix, "/home/u/b", "/home/u"},
      {"/", PathStyle::posix, "/", ""},
  };
  for (const Case& c : cases) {
    FolderName f = folder_name(c.in, c.style);
    EXPECT_EQ(f.path, c.path) << c.in;
    EXPECT_EQ(f.parent, c.parent) << c.in;
  }
}

TEST(FolderName, KeyIgnoresCaseAndTrailingSeparatorOnlyOnWindows) {
  EXPECT_EQ(folder_name("C:\\Data", PathStyle::windows).key,
            folder_name("c:\\data\\", PathStyle::windows).key);
  EXPECT_EQ(folder_name("C:/Data", PathStyle::windows).key,
            folder_name("c:\\DATA", PathStyle::windows).key);
  // Posix names that differ only in case can be two folders, so their keys must differ; sharing
  // one would mix up their state.
  EXPECT_NE(folder_name("/Data", PathStyle::posix).key, folder_name("/data", PathStyle::posix).key);
  EXPECT_EQ(folder_name("/data/", PathStyle::posix).key,
            folder_name("/data", PathStyle::posix).key);
}

// Builds an entry with only the fields the filter tests vary; the rest get fixed, valid values.
DirEntry entry(const char* name, std::uint32_t attributes, bool is_dir = false,
               std::uint64_t size = 10, bool ok = true) {
  DirEntry e;
  e.name = name;
  e.attributes = attributes;
  e.is_dir = is_dir;
  e.size = size;
  e.ok = ok;
  e.mtime = 1700000000.25;
  return e;
}

TEST(ShownEntries, HiddenEntriesOnlyWhenWanted) {
  // Each attribute also appears alone, so a filter that wants both bits at once would fail here.
  const std::vector<DirEntry> entries = {
      entry("a.txt", 0),
      entry("desktop.ini", FA_HIDDEN | FA_SYSTEM),
      entry("system-only", FA_SYSTEM),
      entry("hidden-only", FA_HIDDEN),
      entry(".profile", 0),
  };
  auto names = [](const std::vector<DirEntry>& shown) {
    std::vector<std::string> out;
    for (const DirEntry& e : shown) out.push_back(e.name);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(shown_entries(entries, PathStyle::windows, false)), (V{"a.txt", ".profile"}));
  // The posix style hides dot names on top of the attribute rule, so ".profile" drops out here but
  // stays in the Windows list above. The order of the input is kept.
  EXPECT_EQ(names(shown_entries(entries, PathStyle::posix, false)), (V{"a.txt"}));
  EXPECT_EQ(names(shown_entries(entries, PathStyle::windows, true)),
            (V{"a.txt", "desktop.ini", "system-only", "hidden-only", ".profile"}));
}

TEST(PendingReadsTable, OnlyARunningReadCounts) {
  PendingReads p;
  auto running = std::make_shared<std::atomic<bool>>(true);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  p.add("/a", running);
  p.add("/b", finished);
  EXPECT_TRUE(p.running("/a"));
  EXPECT_FALSE(p.running("/b"));
  EXPECT_FALSE(p.running("/c"));
  // The table shares the flag with the read, so storing false is enough to end it; no call removes
  // the entry.
  running->store(false);
  EXPECT_FALSE(p.running("/a"));
  // Adding under a known key must replace the finished flag, or a second read of the same folder
  // would go unnoticed.
  p.add("/a", std::make_shared<std::atomic<bool>>(true));
  EXPECT_TRUE(p.running("/a"));
}

}  // namespace
}  // namespace zelmo
