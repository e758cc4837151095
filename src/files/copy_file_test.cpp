/*
 * Runs copy_file_verified on real files in temporary folders and checks the folder's full listing
 * as well as the result. Successful copies must match the source in bytes and modification time;
 * failed ones must throw and leave the folder as it was. The naming of temporary files is tested
 * apart, on plain strings.
 */
#include "files/copy_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_times.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Names of the folder's entries, so a test sees any temporary file left over.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order; sorted names can be compared with the lists written
  // in the tests.
  std::sort(out.begin(), out.end());
  return out;
}

// The second term shifts the values by one every 4096 bytes: 4096 * 131 is a multiple of 256, so
// byte 0 is 0 but byte 4096 is 1. A block written in its neighbour's place therefore shows.
std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return s;
}

TEST(CopyFile, CopiesEveryByteAndKeepsTheExactTime) {
  // Empty, tiny, and larger than one read/write buffer with an odd tail.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{(3u << 20) + 7}}) {
    TempDir dir;
    const std::string data = pattern(size);
    write_bytes(dir / "src.bin", data);
    // A time with a fraction of a second that every file system here keeps.
    const FileTime when = FileTime{1'600'000'000'123'456'700};
    std::error_code ec;
    ASSERT_TRUE(set_modification_time(dir / "src.bin", when, ec)) << ec.message();

    copy_file_verified(dir / "src.bin", dir / "copy.bin");

    EXPECT_EQ(read_bytes(dir / "copy.bin"), data) << size;
    EXPECT_EQ(modification_time(dir / "copy.bin"), when) << size;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"copy.bin", "src.bin"})) << size;
  }
}

TEST(CopyFile, FailuresLeaveNothingBehindAndNeverReplaceATarget) {
  struct Case {
    std::string what;
    std::string src;     // relative to the folder
    std::string target;  // relative to the folder
  };
  const std::vector<Case> cases = {
      {"existing target", "src.txt", "taken.txt"},
      {"missing source", "gone.txt", "new.txt"},
      {"folder as source", "folder", "new.txt"},
      {"missing target folder", "src.txt", "nowhere/new.txt"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_bytes(dir / "src.txt", "source");
    write_bytes(dir / "taken.txt", "someone else's");
    fs::create_directory(dir / "folder");
    // Taken after the setup, so the comparison catches a leftover as well as an entry that
    // vanished.
    const std::vector<std::string> before = names_in(dir.path());

    EXPECT_THROW(copy_file_verified(dir / c.src, dir / c.target), std::runtime_error) << c.what;

    EXPECT_EQ(names_in(dir.path()), before) << c.what;
    EXPECT_EQ(read_bytes(dir / "taken.txt"), "someone else's") << c.what;
  }
}

TEST(CopyFile, PartNamesAreHiddenAndFitTheLongestName) {
  struct Case {
    std::string name;
    std::string want;
  };
  const std::string long_ascii(250, 'a');
  // 3-byte characters: a cut must not split one.
  std::string long_japanese;
  for (int i = 0; i < 90; ++i) long_japanese += "書";
  // The additions take 21 bytes: the leading dot, 12 for ".zelmo-part-" and 8 for the token. That
  // leaves 255 - 21 = 234 for the name, which is 234 letters or 78 characters of 3 bytes. An empty
  // name leaves two dots side by side.
  const std::vector<Case> cases = {
      {"report.xlsx", ".report.xlsx.zelmo-part-0123abcd"},
      {"", "..zelmo-part-0123abcd"},
      {long_ascii, "." + std::string(234, 'a') + ".zelmo-part-0123abcd"},
      {long_japanese, "." + long_japanese.substr(0, 78 * 3) + ".zelmo-part-0123abcd"},
  };
  for (const Case& c : cases) {
    const std::string got = part_name(c.name, "0123abcd");
    EXPECT_EQ(got, c.want) << c.name.size();
    EXPECT_LE(got.size(), 255u);
  }
  // Tokens that repeated would give two copies to the same target the same temporary name.
  EXPECT_NE(part_token(), part_token());
}

}  // namespace
}  // namespace zelmo
