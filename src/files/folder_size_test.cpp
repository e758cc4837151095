// Folder size: what the count includes on a real tree (nested folders, empty
// folders, hidden files, a missing folder or a file as errors); links and
// unreadable folders are in folder_size_linux_test.cpp. Time limits cutting a
// count short are exercised against a stalling file system in
// tests/integration/listing_hang_test.cpp.
#include "files/folder_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "common/file_io.h"
#include "files/folder_size_counts_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::counts;
using testing::TempDir;
using testing::want;
using testing::write_bytes;

TEST(FolderSize, CountsTheWholeTree) {
  TempDir prog, data;
  AppContext ctx{prog.path()};
  const fs::path& d = data.path();
  fs::create_directories(d / "a" / "b" / "c");
  fs::create_directory(d / "empty");
  write_bytes(d / "top.bin", std::string(100, 'x'));
  write_bytes(d / "a" / "one", std::string(20, 'x'));
  write_bytes(d / "a" / "b" / "c" / "deep", std::string(3, 'x'));
  write_bytes(d / "a" / ".hidden", std::string(7, 'x'));

  const FolderSize r = get_folder_size(ctx, path_to_utf8(d));
  EXPECT_EQ(counts(r), want(100 + 20 + 3 + 7, 4, 4, 0));
  EXPECT_GE(r.sec, 0);

  // A sub-tree alone: its own folders and files only.
  EXPECT_EQ(counts(get_folder_size(ctx, path_to_utf8(d / "a"))), want(30, 3, 2, 0));
}

TEST(FolderSize, MissingFolderIsOneErrorAndAFileIsNotAFolder) {
  TempDir prog, data;
  AppContext ctx{prog.path()};
  write_bytes(data / "file.txt", "abc");
  EXPECT_EQ(counts(get_folder_size(ctx, path_to_utf8(data / "missing"))), want(0, 0, 0, 1));
  EXPECT_EQ(counts(get_folder_size(ctx, path_to_utf8(data / "file.txt"))), want(0, 0, 0, 1));
}

}  // namespace
}  // namespace zelmo
