// The icon caches: items keyed by path and modification time (a changed file
// is extracted again, a vanished one answers "" and leaves nothing behind),
// types by the extension as sent and the side, failures kept and logged once.
// The extraction is the platform's own, seen through a recorder of its calls;
// a failing one stands in where the shell would refuse.
#include "icons/shell_icon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "files/file_times.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct Call {
  std::string path;
  std::optional<std::uint32_t> attributes;
  int size;
};

// Caches around the real extraction, remembering each call.
struct RecordingCaches {
  std::vector<Call> calls;
  IconCaches caches{
      [this](const std::string& path, std::optional<std::uint32_t> attributes, int size) {
        calls.push_back({path, attributes, size});
        return _shell_icon(path, attributes, size);
      }};
};

// How often `needle` occurs in the program folder's log.
int log_count(const fs::path& here, const std::string& needle) {
  const std::optional<std::string> log = read_file(here / "zelmo_app.log");
  int n = 0;
  if (!log) return 0;
  for (std::size_t at = log->find(needle); at != std::string::npos; at = log->find(needle, at + 1))
    ++n;
  return n;
}

TEST(ShellIconTest, ItemsAreKeptPerModificationTimeAndSide) {
  TempDir dir;
  const AppContext ctx(dir.path());
  const fs::path file = dir / "memo.txt";
  testing::write_bytes(file, "hello");
  std::error_code ec;
  ASSERT_TRUE(set_modification_time(file, FileTime{1'700'000'000'000'000'000}, ec)) << ec.message();
  RecordingCaches r;
  const std::string path = path_to_utf8(file);

  const std::string first = r.caches.item(ctx, path, ICON_SIZE);
  EXPECT_EQ(r.caches.item(ctx, path, ICON_SIZE), first);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_FALSE(r.calls[0].attributes) << "an item is asked for without attributes";
  EXPECT_TRUE(r.caches.holds_item(path, ICON_SIZE));

  // The other side is an icon of its own.
  r.caches.item(ctx, path, ICON_SIZE_HIDPI);
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[1].size, ICON_SIZE_HIDPI);

  // A changed file is a new entry.
  ASSERT_TRUE(set_modification_time(file, FileTime{1'700'000'100'000'000'000}, ec)) << ec.message();
  r.caches.item(ctx, path, ICON_SIZE);
  EXPECT_EQ(r.calls.size(), 3u);
  r.caches.item(ctx, path, ICON_SIZE);
  EXPECT_EQ(r.calls.size(), 3u);
}

TEST(ShellIconTest, AVanishedItemAnswersEmptyAndIsNotKept) {
  TempDir dir;
  const AppContext ctx(dir.path());
  RecordingCaches r;
  const std::string gone = path_to_utf8(dir / "gone.txt");
  EXPECT_EQ(r.caches.item(ctx, gone, ICON_SIZE), "");
  EXPECT_TRUE(r.calls.empty());
  EXPECT_FALSE(r.caches.holds_item(gone, ICON_SIZE));
  EXPECT_EQ(log_count(dir.path(), "[icon]"), 0);
}

TEST(ShellIconTest, TypesAreKeptByTheExtensionAsSentAndTheSide) {
  TempDir dir;
  const AppContext ctx(dir.path());
  RecordingCaches r;
  for (const char* ext : {"txt", "TXT", "txt", "/", "", "/"}) r.caches.type(ctx, ext, ICON_SIZE);
  r.caches.type(ctx, "txt", ICON_SIZE_HIDPI);
  ASSERT_EQ(r.calls.size(), 5u);
  const struct {
    const char* path;
    std::uint32_t attributes;
  } made_up[] = {{"x.txt", ICON_ATTRIBUTE_NORMAL},
                 {"x.TXT", ICON_ATTRIBUTE_NORMAL},
                 {"folder", ICON_ATTRIBUTE_DIRECTORY},
                 {"x", ICON_ATTRIBUTE_NORMAL},
                 {"x.txt", ICON_ATTRIBUTE_NORMAL}};
  for (std::size_t i = 0; i < r.calls.size(); ++i) {
    EXPECT_EQ(r.calls[i].path, made_up[i].path);
    EXPECT_EQ(r.calls[i].attributes, made_up[i].attributes);
  }
  EXPECT_EQ(r.calls[4].size, ICON_SIZE_HIDPI);
}

TEST(ShellIconTest, FailuresAreKeptAndLoggedOnce) {
  TempDir dir;
  const AppContext ctx(dir.path());
  const fs::path file = dir / "broken.bin";
  testing::write_bytes(file, "x");
  int tries = 0;
  IconCaches caches([&](const std::string&, std::optional<std::uint32_t>, int) -> std::string {
    ++tries;
    throw IconError("no icon");
  });
  const std::string path = path_to_utf8(file);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(caches.item(ctx, path, ICON_SIZE), "");
    EXPECT_EQ(caches.type(ctx, "zzz", ICON_SIZE), "");
  }
  EXPECT_EQ(tries, 2);
  EXPECT_TRUE(caches.holds_item(path, ICON_SIZE));
  EXPECT_EQ(log_count(dir.path(), "[icon] " + path + ": IconError: no icon"), 1);
  EXPECT_EQ(log_count(dir.path(), "[icon] 拡張子 zzz: IconError: no icon"), 1);
}

TEST(ShellIconTest, SidesOtherThanTheDenseOneAreTheListSide) {
  const struct {
    long long asked;
    int side;
  } cases[] = {{32, 32}, {64, 64}, {0, 32}, {48, 32}, {-64, 32}, {256, 32}};
  for (const auto& c : cases) EXPECT_EQ(icon_size(c.asked), c.side) << c.asked;
}

}  // namespace
}  // namespace zelmo
