// The Windows side of whole-file reading and the atomic replacement: the
// read-only attribute, the attributes a replaced file keeps, and a file that
// another program holds open without sharing.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/windows_handle.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

DWORD attributes_of(const fs::path& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  EXPECT_NE(a, INVALID_FILE_ATTRIBUTES) << p;
  return a;
}

// The read-only attribute protects a file from every user, administrators
// included: it is refused as access denied and nothing is left beside it.
TEST(WriteFileAtomic, RefusesAFileWithTheReadOnlyAttribute) {
  TempDir dir;
  const fs::path target = dir / "data.txt";
  write_bytes(target, "old");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    write_file_atomic(target, "new");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const FileError& e) {
    EXPECT_TRUE(e.access_denied()) << e.what();
  }
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_TRUE(attributes_of(target) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL));
}

// A hidden or system file stays so once its content is replaced.
TEST(WriteFileAtomic, KeepsTheAttributesOfAReplacedFile) {
  constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM}, KEPT}) {
    SCOPED_TRACE(attributes);
    TempDir dir;
    const fs::path target = dir / "data.txt";
    write_bytes(target, "old");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));
    write_file_atomic(target, "new");
    EXPECT_EQ(read_bytes(target), "new");
    EXPECT_EQ(attributes_of(target) & KEPT, attributes);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL));
  }
}

// Another program that holds the file open without sharing it makes both
// reading and replacing fail as access denied, which the user can cure by
// closing that program; the file keeps its content.
TEST(FileErrorAccessDenied, SetWhenAnotherProgramHoldsTheFile) {
  TempDir dir;
  const fs::path target = dir / "data.txt";
  write_bytes(target, "old");
  {
    WindowsHandle held(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE) << GetLastError();
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"read", [&] { read_file(target); }},
        {"replace", [&] { write_file_atomic(target, "new"); }},
    };
    for (const auto& [name, op] : cases) {
      SCOPED_TRACE(name);
      try {
        op();
        ADD_FAILURE() << "no FileError";
      } catch (const FileError& e) {
        EXPECT_TRUE(e.access_denied()) << e.what();
      }
    }
  }
  EXPECT_EQ(read_bytes(target), "old");
  // Wine's ReplaceFileW leaves its own backup file (rf*.tmp) beside a file it
  // could not replace; Windows leaves nothing.
  if (testing::under_wine())
    GTEST_SKIP() << "Wine: a failed ReplaceFileW leaves its backup file behind";
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.txt"});
}

}  // namespace
}  // namespace zelmo
