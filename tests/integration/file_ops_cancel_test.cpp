// A move to another file system stopped part-way: a small ext4 image on a loop
// device is the other disk. Whatever point the cancel lands on, every item is
// whole at its source or whole at its destination, never half of each, and no
// temporary copy stays. Needs root (skipped otherwise).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/methods/files.h"
#include "common/app_context.h"
#include "common/file_io.h"
#include "files/file_ops.h"
#include "files/op_progress.h"
#include "support/file_tree.h"
#include "support/loop_mount.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::files_below;
using testing::part_names;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr std::size_t MiB = 1024 * 1024;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 131 + seed + i / 4096) & 0xFF);
  return s;
}

TEST(CancelledMove, EveryItemStaysWholeOnOneSide) {
  testing::LoopMount disk(std::uint64_t{96} << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  struct Case {
    const char* what;
    std::uint64_t cancel_after;  // bytes copied when the cancel comes
  };
  // "first.txt" (1 MiB), then the folder "folder" (a small and a 24 MiB file),
  // then "last.bin" (24 MiB): the cancel lands inside the first file, inside
  // the folder's large file, and inside the last file.
  const Case cases[] = {{"inside the first file", 1},
                        {"inside the folder's large file", 2 * MiB + 1},
                        {"inside the last file", 27 * MiB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir src, program;
    AppContext ctx(program.path());
    const fs::path dest = disk / "dest";
    fs::remove_all(dest);
    fs::create_directory(dest);
    write_bytes(src / "first.txt", pattern(1 * MiB, 1));
    fs::create_directory(src / "folder");
    write_bytes(src / "folder" / "small.txt", pattern(1 * MiB, 2));
    write_bytes(src / "folder" / "large.bin", pattern(24 * MiB, 3));
    write_bytes(src / "last.bin", pattern(24 * MiB, 4));
    const auto before = files_below(src.path());

    auto op = std::make_shared<OpProgress>();
    op->on_bytes([&c](OpProgress& o) {
      if (o.snapshot().bytes_done >= c.cancel_after) o.cancel();
    });
    PasteReport report;
    {
      OpScope scope(op);
      report = paste(ctx, {u8(src / "first.txt"), u8(src / "folder"), u8(src / "last.bin")},
                     u8(dest), "move", "rename");
    }
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_TRUE(part_names(dest).empty());
    // Each file is on exactly one side, with the bytes it had.
    const auto left = files_below(src.path());
    const auto moved = files_below(dest);
    for (const auto& [name, bytes] : before) {
      const bool at_source = left.count(name) == 1;
      const bool at_dest = moved.count(name) == 1;
      EXPECT_NE(at_source, at_dest) << name;
      EXPECT_TRUE((at_source ? left.at(name) : moved.at(name)) == bytes) << name << " changed";
    }
    EXPECT_EQ(left.size() + moved.size(), before.size());
    // The answer names what went: the folder moves whole or not at all.
    EXPECT_EQ(report.placed.size(), static_cast<std::size_t>(report.done));
    EXPECT_EQ(moved.count("folder/large.bin"), moved.count("folder/small.txt"));
  }
}

}  // namespace
}  // namespace zelmo
