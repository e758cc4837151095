// Windows copies keep the attributes users set (read-only, hidden), and a
// read-only copy still goes when its copy fails half-way.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/copy_file.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(CopyFileWindows, KeepsTheAttributesUsersSet) {
  const std::vector<DWORD> cases = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN,
                                    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN};
  for (const DWORD kept : cases) {
    TempDir dir;
    write_bytes(dir / "src.txt", "data");
    // Set after the writing, since a read-only file cannot be opened for writing.
    ASSERT_TRUE(SetFileAttributesW((dir / "src.txt").c_str(), kept));

    copy_file_verified(dir / "src.txt", dir / "copy.txt");

    EXPECT_EQ(read_bytes(dir / "copy.txt"), "data") << kept;
    const DWORD got = GetFileAttributesW((dir / "copy.txt").c_str());
    // Only these two bits are compared: the system may set others, such as the archive bit, on a
    // new file.
    EXPECT_EQ(got & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), kept) << kept;
    // DeleteFileW refuses a read-only file, so both are made plain again before the folder is
    // cleaned up.
    for (const char* name : {"src.txt", "copy.txt"})
      SetFileAttributesW((dir / name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(CopyFileWindows, AReadOnlyCopyNotPlacedLeavesNothingBehind) {
  TempDir dir;
  write_bytes(dir / "src.txt", "data");
  write_bytes(dir / "taken.txt", "someone else's");
  // CopyFileExW passes this attribute on to the temporary copy, so Part's destructor has to clear
  // it before deleting; without that step the listing below would hold a third name.
  ASSERT_TRUE(SetFileAttributesW((dir / "src.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  // The target name is taken, and MoveFileExW without MOVEFILE_REPLACE_EXISTING fails on it.
  EXPECT_THROW(copy_file_verified(dir / "src.txt", dir / "taken.txt"), std::runtime_error);

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"src.txt", "taken.txt"}));
  EXPECT_EQ(read_bytes(dir / "taken.txt"), "someone else's");
  SetFileAttributesW((dir / "src.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace zelmo
