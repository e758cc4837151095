// What only POSIX systems have: modes, named pipes and symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/copy_file.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CopyFile, KeepsTheMode) {
  TempDir dir;
  write_bytes(dir / "src.bin", "data");
  // FileCopy creates its temporary file as 0600, so finding 0440 on the copy shows that the mode
  // came from the source.
  fs::permissions(dir / "src.bin", fs::perms::owner_read | fs::perms::group_read);
  copy_file_verified(dir / "src.bin", dir / "copy.bin");
  EXPECT_EQ(fs::status(dir / "copy.bin").permissions(),
            fs::perms::owner_read | fs::perms::group_read);
}

TEST(CopyFile, APipeIsNotCopiedAndLeavesNothingBehind) {
  TempDir dir;
  // Nothing ever opens this pipe for writing: without O_NONBLOCK the open in FileCopy would wait
  // forever. With it the open returns, and the regular-file check throws before a temporary file
  // exists.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_THROW(copy_file_verified(dir / "pipe", dir / "new.txt"), std::runtime_error);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"pipe"});
}

TEST(CopyFile, LinksAreCopiedAsLinksEvenWhenDangling) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // One link holds a relative text and the other an absolute one; readlink and symlink carry
  // either over unchanged, without looking at what it names.
  fs::create_directory_symlink("folder", dir / "to_folder");
  fs::create_symlink(dir / "nowhere", dir / "dangling");

  copy_link(dir / "to_folder", dir / "to_folder_copy");
  copy_link(dir / "dangling", dir / "dangling_copy");

  EXPECT_EQ(fs::read_symlink(dir / "to_folder_copy"), "folder");
  EXPECT_EQ(fs::read_symlink(dir / "dangling_copy"), dir / "nowhere");
  // The target name belongs to a folder here, so symlink() fails with EEXIST.
  EXPECT_THROW(copy_link(dir / "dangling", dir / "folder"), std::runtime_error);
}

}  // namespace
}  // namespace zelmo
