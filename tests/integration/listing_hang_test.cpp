// Time limits against a file system that really stops answering: a FUSE file
// system (tests/support/hang_fs.c) whose "slow" folder blocks every listing
// until the test releases it, as a stalled cloud or network folder does.
// Listing and folder size must answer anyway, and a stuck read is not piled up.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "app/methods/files.h"
#include "common/json.h"
#include "files/folder_size.h"
#include "files/listing.h"
#include "hang_mount.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HangMount;
using testing::TempDir;
using testing::write_bytes;

struct Program {
  TempDir dir;
  AppContext ctx{dir.path()};
  PendingReads pending;

  Program() {
    write_bytes(dir / "zelmo_app.ini", "[behavior]\ntimeout_sec = 1\nsize_timeout_sec = 1\n");
  }
  // The answers as the page receives them.
  json list(const fs::path& p) {
    return listing_json(list_dir(ctx, pending, p.string(), std::nullopt));
  }
  json folder_size(const fs::path& p) { return folder_size_json(get_folder_size(ctx, p.string())); }
  std::string log() const {
    auto p = dir / "zelmo_app.log";
    return fs::exists(p) ? testing::read_bytes(p) : std::string();
  }
};

TEST(ListingHang, TimesOutThenReportsStillThenReadsAgainAfterRelease) {
  SKIP_WITHOUT_FUSE(mount);
  Program p;
  const fs::path slow = mount / "slow";

  json first = p.list(slow);
  EXPECT_EQ(first, (json{{"path", slow.string()},
                         {"timeout", true},
                         {"error",
                          "1秒待っても応答がありません。OneDrive "
                          "が止まっている／ネットワークが切れている可能性があります。"}}));
  EXPECT_NE(p.log().find("[timeout] " + slow.string() + "（1秒）"), std::string::npos) << p.log();

  json second = p.list(slow);
  EXPECT_EQ(
      second,
      (json{{"path", slow.string()},
            {"timeout", true},
            {"still", true},
            {"error", "前回の読み込みがまだ返ってきていません（OneDrive／ネットワーク待ち）"}}));

  // Other folders of the same file system answer meanwhile.
  json ok = p.list(mount / "ok");
  ASSERT_TRUE(ok.contains("items")) << ok.dump();
  ASSERT_EQ(ok["items"].size(), 1u);
  EXPECT_EQ(ok["items"][0]["name"], "file.txt");
  EXPECT_EQ(ok["items"][0]["size"], 5);

  mount.release();
  // Once the stuck read has returned, the folder is read anew.
  json after;
  for (int i = 0; i < 100; ++i) {
    after = p.list(slow);
    if (!after.contains("still")) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(after.contains("items")) << after.dump();
  ASSERT_EQ(after["items"].size(), 1u);
  EXPECT_EQ(after["items"][0]["name"], "late.txt");
  EXPECT_EQ(after["parent"], mount.operator/("").parent_path().string());
}

TEST(ListingHang, FolderSizeAnswersPartialWhenAFolderHangs) {
  SKIP_WITHOUT_FUSE(mount);
  Program p;
  json r = p.folder_size(mount / "slow");
  EXPECT_EQ(r["partial"], true) << r.dump();
  EXPECT_EQ(r["files"], 0);
  EXPECT_EQ(r["errors"], 0);
  mount.release();
}

TEST(ListingHang, FolderSizeStopsBetweenFoldersAtTheDeadline) {
  SKIP_WITHOUT_FUSE(mount);
  Program p;
  // An endless chain of slow folders: only the deadline ends the count.
  json r = p.folder_size(mount / "drip");
  EXPECT_EQ(r["partial"], true) << r.dump();
  EXPECT_GE(r["dirs"].get<int>(), 1) << r.dump();
  EXPECT_EQ(r["files"], r["dirs"]) << "each folder holds one file and one folder";
  EXPECT_EQ(r["size"], r["files"]);
}

}  // namespace
}  // namespace zelmo
