// The clean-up of leftover unpack folders through the pending list.
#include "installer/pending.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/file_time.h"
#include "support/temp_dir.h"

namespace zelmo::installer {
namespace {

namespace fs = std::filesystem;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

// Sets the folder's own modification time, which is the one sweep_temp reads. Call it after the
// folder is filled, because creating an entry directly in a folder renews that time.
void age(const fs::path& folder, std::chrono::minutes by) {
  testing::set_modified(folder, fs::file_time_type::clock::now() - by);
}

// Covers the window of 20 entries, the age limit, vanished folders and the rewritten list in one
// run.
TEST(SweepTemp, RemovesOldFoldersOfTheListOnly) {
  TempDir temp;
  const fs::path own = temp / "zelmo_setup_own";
  fs::create_directories(own);
  std::vector<std::string> listed;
  // 25 entries with this run's own: the first five are never looked at.
  for (int i = 0; i < 24; ++i) {
    const fs::path f = temp / ("zelmo_setup_" + std::to_string(i));
    put_file(f / "payload" / "x.bin", "x");
    age(f, std::chrono::minutes(10));
    listed.push_back(path_to_utf8(f));
  }
  // The loop made this folder ten minutes old; now it is below the default limit of one minute, so
  // it is kept and listed again.
  age(temp / "zelmo_setup_23", std::chrono::minutes(0));  // younger than a minute: stays
  fs::remove_all(temp / "zelmo_setup_22");                // gone already: dropped
  // Being the 25th entry, it takes one of the 20 places: 25 - 20 = 5 entries are cut from the
  // front, which leaves folders 5 to 23 and this one.
  listed.push_back(path_to_utf8(own));                    // this run's own: dropped, added last
  const fs::path unlisted = temp / "zelmo_setup_unlisted";
  fs::create_directories(unlisted);
  age(unlisted, std::chrono::minutes(10));
  // The byte-order mark, the comment, the empty line, the indents and the CR LF ends must all be
  // gone after parse_pending, or the paths would not match folders on disk.
  put_file(
      temp.path() / path_from_utf8("_あとで消す.txt"), "\xEF\xBB\xBF# 控え\n\n" + [&] {
        std::string s;
        for (const std::string& l : listed) s += "  " + l + "  \r\n";
        return s;
      }());

  // The last 20 are 5..23 and this run's: 22 is gone, 23 young, so 5..21 go.
  EXPECT_EQ(sweep_temp(own), 17);
  // These five are old enough to go, but they were cut from the list before the loop in sweep_temp
  // saw them.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(fs::exists(temp / ("zelmo_setup_" + std::to_string(i))));
  for (int i = 5; i < 22; ++i)
    EXPECT_FALSE(fs::exists(temp / ("zelmo_setup_" + std::to_string(i)))) << i;
  // It has the same kind of name and the same age as the removed ones, so it survives only because
  // the list does not name it.
  EXPECT_TRUE(fs::exists(unlisted));
  EXPECT_TRUE(fs::exists(own));
  // The list is written anew from pending_text: fixed comment lines, LF ends, no byte-order mark,
  // then the kept folder and this run's own last.
  EXPECT_EQ(read_bytes(temp.path() / path_from_utf8("_あとで消す.txt")),
            "# このインストーラが、次に起動したときに片づける一時フォルダの控えです。\n"
            "# 消しても構いません（そのときは、残ったフォルダを手で消してください）。\n" +
                path_to_utf8(temp / "zelmo_setup_23") + "\n" + path_to_utf8(own) + "\n");
}

TEST(SweepTemp, FoldersThatAreNoUnpackFoldersBesideThisOneAreNeverTouched) {
  TempDir root;
  const fs::path temp = root / "tmp";
  const fs::path own = temp / "zelmo_setup_own";
  fs::create_directories(own);
  // Each folder breaks at least one condition: the first has another parent and no unpack prefix,
  // the second only lacks the prefix, the third only has another parent.
  const fs::path victims[] = {root / "home" / "documents", temp / "documents",
                              root / "zelmo_setup_elsewhere"};
  std::string list;
  for (const fs::path& v : victims) {
    put_file(v / "keep.txt", "data");
    age(v, std::chrono::minutes(10));
    list += path_to_utf8(v) + "\n";
  }
  // The two ".." steps lead out of the temporary folder to the first victim, although the text
  // begins with the right parent and an unpack folder's name.
  list += path_to_utf8(temp / "zelmo_setup_x" / ".." / ".." / "home" / "documents") + "\n";
  put_file(temp / path_from_utf8("_あとで消す.txt"), list);
  EXPECT_EQ(sweep_temp(own), 0);
  for (const fs::path& v : victims) EXPECT_EQ(read_bytes(v / "keep.txt"), "data") << v;
  // Refused entries are dropped instead of kept, so the new list holds this run's folder alone.
  EXPECT_EQ(parse_pending(read_bytes(temp / path_from_utf8("_あとで消す.txt"))),
            std::vector<std::string>{path_to_utf8(own)});
}

// The empty path returns before a list path is formed, so no list is read or written.
TEST(SweepTemp, NothingWithoutAnUnpackFolder) { EXPECT_EQ(sweep_temp(fs::path()), 0); }

TEST(SweepTemp, AnOldNameLeftBehindIsRemovedToo) {
  TempDir temp;
  const fs::path own = temp / "own";
  fs::create_directories(own);
  const fs::path left = temp / "zelmo_setup_a";
  put_file(left / "f", "x");
  // sweep_temp renames a folder to its ".old" name before deleting it. This filled leftover holds
  // that name, so it has to be removed before the rename.
  put_file(temp / "zelmo_setup_a.old" / "g", "y");  // from a run that failed half-way
  age(left, std::chrono::minutes(5));
  put_file(temp.path() / path_from_utf8("_あとで消す.txt"), path_to_utf8(left) + "\n");
  // The leftover and the listed folder count as one removal, because the count goes up once per
  // list entry.
  EXPECT_EQ(sweep_temp(own), 1);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_FALSE(fs::exists(temp / "zelmo_setup_a.old"));
  EXPECT_EQ(parse_pending(read_bytes(temp.path() / path_from_utf8("_あとで消す.txt"))),
            std::vector<std::string>{path_to_utf8(own)});
}

}  // namespace
}  // namespace zelmo::installer
