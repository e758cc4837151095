#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "search/grep_files.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;

// A link to a file is read as that file; a link to a folder is never entered,
// so a link back up the tree cannot make the walk endless.
TEST(GrepFilesLinks, FollowsLinksToFilesButNeverEntersLinkedFolders) {
  testing::TempDir tmp;
  fs::create_directories(tmp / "real");
  testing::write_bytes(tmp / "real" / "a.txt", "x");
  fs::create_symlink(tmp / "real" / "a.txt", tmp / "link.txt");
  fs::create_directory_symlink(tmp.path(), tmp / "real" / "loop");
  fs::create_directory_symlink(tmp / "real", tmp / "again");
  fs::create_symlink(tmp / "gone.txt", tmp / "dangling.txt");
  const std::string root = path_to_utf8(tmp.path());

  List files;
  for (const GrepEntry& e : grep_files(root, true, {".txt"}, true)) files.emplace_back(e.rel());
  EXPECT_EQ(files, (List{"link.txt", "real/a.txt"}));

  List names;
  grep_names(root, true, true, [&](const GrepEntry& e) {
    names.emplace_back(std::string(e.rel()) + (e.is_dir ? "/" : ""));
    return true;
  });
  EXPECT_EQ(names,
            (List{"again/", "dangling.txt", "link.txt", "real/", "real/a.txt", "real/loop/"}));
}

}  // namespace
}  // namespace zelmo
