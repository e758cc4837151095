// Whole-file reading and the atomic replacement of a file on every system:
// content, leftovers and the errors a caller sees.
#include "common/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(ReadFile, AnswersBytesOrNothing) {
  TempDir dir;
  // The explicit length keeps the embedded NUL: a, NUL, b, CR, LF, FF and FE make 7 bytes, where a
  // plain literal would end after "a".
  const std::string binary("a\0b\r\n\xFF\xFE", 7);
  write_bytes(dir / "binary", binary);
  write_bytes(dir / "empty", "");
  // The Windows reader takes 65536 bytes at a time, so 200000 bytes need three full reads and a
  // fourth of 3392, which it has to join in order.
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  write_bytes(dir / "big", big);

  EXPECT_EQ(read_file(dir / "binary"), binary);
  // An empty file gives an engaged optional holding "", which callers can tell from the nullopt of
  // a missing file.
  EXPECT_EQ(read_file(dir / "empty"), std::string());
  EXPECT_EQ(read_file(dir / "big"), big);
  EXPECT_EQ(read_file(dir / "missing"), std::nullopt);
}

TEST(ReadFile, DirectoryIsAnError) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  try {
    // Windows refuses to open a folder with "access denied"; read_file swaps that code, so
    // access_denied() stays false and nobody is told to close another program.
    read_file(dir / "sub");
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_FALSE(e.access_denied());
    EXPECT_NE(std::string(e.what()).find("sub"), std::string::npos) << e.what();
  }
}

TEST(WriteFileAtomic, ReplacesOrCreatesAndLeavesNothingBeside) {
  struct Case {
    const char* name;
    // nullopt means that the target does not exist before the write.
    std::optional<std::string> before;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"new file", std::nullopt, "fresh\r\n"},
      {"longer content", "old", "new and longer\r\n"},
      {"shorter content", "old content that is long", "x"},
      {"emptied", "old", ""},
      {"binary", "old", std::string("\0\xFF\r\n", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path target = dir / "data.txt";
    if (c.before) write_bytes(target, *c.before);
    write_file_atomic(target, c.bytes);
    EXPECT_EQ(read_bytes(target), c.bytes);
    // A temporary file is made beside the target on Windows, so a leftover one would show up here
    // as a second name.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
  }
}

TEST(WriteFileAtomic, FailureThrowsAndLeavesEverythingAsItWas) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  write_bytes(dir / "folder" / "inside.txt", "keep");
  write_bytes(dir / "plain", "keep too");
  const auto before = names_in(dir.path());

  struct Case {
    const char* name;
    fs::path target;
  };
  // The Windows writer refuses the folder by its attributes before making a temporary file; the
  // other two targets have no folder to hold one.
  const std::vector<Case> cases = {
      {"target is a folder", dir / "folder"},
      {"folder does not exist", dir / "missing" / "data.txt"},
      {"parent is a regular file", dir / "plain" / "data.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      write_file_atomic(c.target, "new");
      // Unlike FAIL, this does not return, so the checks below and the remaining cases still run.
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_FALSE(e.access_denied());
      EXPECT_NE(std::string(e.what()).find(c.target.filename().string()), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_EQ(names_in(dir / "folder"), std::set<std::string>{"inside.txt"});
    EXPECT_EQ(read_bytes(dir / "folder" / "inside.txt"), "keep");
    EXPECT_EQ(read_bytes(dir / "plain"), "keep too");
  }
}

TEST(AppendWhole, CreatesThenAppendsAndReportsFailure) {
  TempDir dir;
  const fs::path log = dir / "out.log";
  EXPECT_TRUE(append_whole(log, "one\r\n"));
  EXPECT_TRUE(append_whole(log, "two\r\n"));
  EXPECT_EQ(read_bytes(log), "one\r\ntwo\r\n");
  // Failure comes back as false rather than as a FileError, and a missing parent folder is not
  // created.
  EXPECT_FALSE(append_whole(dir / "missing" / "out.log", "x"));
  EXPECT_FALSE(append_whole(dir.path(), "x"));
}

TEST(PathUtf8, RoundTripsNonAsciiNames) {
  TempDir dir;
  const std::string name = "データ ünï.txt";
  write_file_atomic(dir.path() / path_from_utf8(name), "x");
  // Looking at the name on disk catches two conversions that are wrong in matching ways, which the
  // round trip below would pass.
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{name});
  EXPECT_EQ(path_to_utf8(path_from_utf8(name)), name);
  EXPECT_EQ(read_file(dir / name), "x");
}

}  // namespace
}  // namespace zelmo
