// Stopping a paste: inside a large file, between files, and before it starts.
// Real files; the cancel is set from the copy's own progress report, so the
// point where it lands is fixed, not a matter of timing.
#include "files/op_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/file_io.h"
#include "files/file_ops.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

// Distinct bytes at every offset, so a copy cut short or shifted shows.
std::string big_data(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + i / 4093) & 0xFF);
  return out;
}

constexpr std::size_t BIG = std::size_t{40} << 20;

struct CancelCase {
  const char* what;
  const char* mode;
  // Cancel once this many bytes are copied (0: before the paste starts).
  std::uint64_t cancel_after;
  std::vector<std::string> placed_names;
};

TEST(OpCancel, APasteStopsAndLeavesNoPartialFileAndEverySourceWhole) {
  const std::string small = "小さいファイル";
  const std::string big = big_data(BIG);
  const CancelCase cases[] = {
      {"inside the first file", "copy", 1, {}},
      {"inside the large second file", "copy", small.size() + 1, {"a.txt"}},
      {"before anything", "copy", 0, {}},
      {"a move before anything", "move", 0, {}},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir src, dst, program;
    AppContext ctx(program.path());
    write_bytes(src / "a.txt", small);
    write_bytes(src / "b.bin", big);
    auto op = std::make_shared<OpProgress>();
    if (c.cancel_after == 0) op->cancel();
    op->on_bytes([&c](OpProgress& o) {
      if (o.snapshot().bytes_done >= c.cancel_after) o.cancel();
    });
    PasteReport report;
    {
      OpScope scope(op);
      report = paste(ctx, {u8(src / "a.txt"), u8(src / "b.bin")}, u8(dst.path()), c.mode, "rename");
    }
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.done, static_cast<int>(c.placed_names.size()));
    std::vector<std::string> placed;
    for (const std::string& p : report.placed) placed.push_back(u8(path_from_utf8(p).filename()));
    EXPECT_EQ(placed, c.placed_names);
    // Only whole files under real names: no temporary name is left behind.
    const std::set<std::string> there = names_in(dst.path());
    EXPECT_EQ(there, std::set<std::string>(c.placed_names.begin(), c.placed_names.end()));
    for (const std::string& name : there) EXPECT_EQ(read_bytes(dst / name), small);
    EXPECT_EQ(read_bytes(src / "a.txt"), small);
    EXPECT_TRUE(read_bytes(src / "b.bin") == big) << "the source changed";
  }
}

TEST(OpCancel, ProgressCountsTheBytesAndItemsDone) {
  TempDir src, dst, program;
  AppContext ctx(program.path());
  write_bytes(src / "a.txt", "12345");
  write_bytes(src / "b.txt", "678");
  auto op = std::make_shared<OpProgress>();
  {
    OpScope scope(op);
    paste(ctx, {u8(src / "a.txt"), u8(src / "b.txt")}, u8(dst.path()), "copy", "rename");
  }
  const OpSnapshot s = op->snapshot();
  EXPECT_EQ(s.bytes_done, 8u);
  EXPECT_EQ(s.items_done, 2);
  EXPECT_EQ(s.items_total, 2);
  EXPECT_EQ(s.current, "b.txt");
  EXPECT_FALSE(s.cancelled);
}

TEST(OpCancel, ACancelKeptForAnOperationNotYetStartedReachesIt) {
  op_record("later")->cancel();
  EXPECT_TRUE(op_find("later")->cancelled());
  op_forget("later");
  EXPECT_EQ(op_find("later"), nullptr);
  // Without a current operation nothing is ever cancelled.
  EXPECT_NO_THROW(op_check_cancel());
}

}  // namespace
}  // namespace zelmo
