// Copies and moves onto a really full disk: a small ext4 image on a loop
// device, filled until less is free than the paste needs. A paste that fails
// must say why, leave its source whole, and leave neither a cut-off file under
// a real name nor a temporary file behind. Needs root (skipped otherwise).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "app/methods/files.h"
#include "common/app_context.h"
#include "common/file_io.h"
#include "files/file_ops.h"
#include "support/file_tree.h"
#include "support/loop_mount.h"
#include "support/private_trash.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::digest;
using testing::files_below;
using testing::part_names;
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

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 131 + seed + i / 4096) & 0xFF);
  return s;
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_PRIVATE_TRASH(); }
};

TEST_F(FullDisk, AFailedPasteSaysWhyAndLosesNothing) {
  struct Case {
    std::string what;
    std::string mode;
    std::string same;
    bool folder;     // the folder "proj", else the file "big.bin"
    bool old_there;  // the disk already has an item of that name
  };
  const std::vector<Case> cases = {
      {"copy of a file", "copy", "rename", false, false},
      {"move of a file", "move", "rename", false, false},
      {"copy over a file", "copy", "overwrite", false, true},
      {"move over a file", "move", "overwrite", false, true},
      {"copy of a folder", "copy", "rename", true, false},
      {"move of a folder", "move", "rename", true, false},
      {"copy merged into a folder", "copy", "overwrite", true, true},
      {"move merged into a folder", "move", "overwrite", true, true},
  };
  const std::string no_space = "ディスクがいっぱいです";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SKIP_WITHOUT_LOOP_MOUNT(disk);
    TempDir src;
    TempDir prog;
    AppContext ctx(prog.path());
    // A folder whose first big file fits and whose second does not, in
    // whatever order the folder is read.
    const std::string name = c.folder ? "proj" : "big.bin";
    if (c.folder) {
      fs::create_directories(src / "proj/sub");
      write_bytes(src / "proj/a.txt", "A");
      write_bytes(src / "proj/sub/b.txt", "B");
      for (unsigned i = 1; i <= 3; ++i)
        write_bytes(src / "proj" / ("part" + std::to_string(i) + ".bin"), pattern(600 * KiB, i));
    } else {
      write_bytes(src / "big.bin", pattern(3 * MiB, 7));
    }
    std::map<std::string, std::string> old;
    if (c.old_there) {
      if (c.folder) {
        fs::create_directory(disk / "proj");
        write_bytes(disk / "proj/keep.txt", "K");
        write_bytes(disk / "proj/part1.bin", "old");
        old = {{"keep.txt", digest("K")}};
      } else {
        write_bytes(disk / "big.bin", "old");
      }
    }
    disk.leave_free(1 * MiB);
    const auto source = files_below(src.path());

    const json got = pasted(ctx, {u8(src / name)}, u8(disk.path()), c.mode, c.same);

    EXPECT_EQ(got, (json{{"done", 0}, {"errors", {name + ": " + no_space}}}));
    EXPECT_EQ(files_below(src.path()), source);
    EXPECT_EQ(part_names(disk.path()), std::vector<std::string>{});
    const fs::path placed = disk / name.c_str();
    if (!c.folder) {
      EXPECT_FALSE(fs::exists(placed));
    } else if (c.mode == "move") {
      // Nothing of the move stays; only what was there before.
      EXPECT_EQ(files_below(placed), old);
    } else {
      // A folder copy may keep what it finished, but only whole files.
      for (const auto& [rel, bytes] : files_below(placed)) {
        if (rel != "keep.txt") {
          EXPECT_EQ(bytes, source.at("proj/" + rel)) << rel;
        }
      }
    }
    // The item that was replaced waits in the disk's own Trash.
    if (c.old_there) {
      EXPECT_EQ(testing::trash_contents(disk / ".Trash-0").size(), 1u);
    }
  }
}

}  // namespace
}  // namespace zelmo
