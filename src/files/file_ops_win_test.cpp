// The file operations under Windows' own rules: trees deeper than 260
// characters copied and moved, names that differ only in case, and the
// Japanese texts of the system's failures.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/json.h"
#include "files/file_ops.h"
#include "files/file_ops_json_test.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::conflicts;
using testing::pasted;
using testing::TempDir;
using testing::write_bytes;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

// The test's own view of deep paths, through the extended form, so that it
// never relies on the code it checks.
std::wstring extended(const fs::path& p) { return L"\\\\?\\" + p.native(); }

DWORD attributes(const fs::path& p) { return GetFileAttributesW(extended(p).c_str()); }
bool is_there(const fs::path& p) { return attributes(p) != INVALID_FILE_ATTRIBUTES; }

void make_folder_at(const fs::path& p) {
  ASSERT_TRUE(CreateDirectoryW(extended(p).c_str(), nullptr)) << GetLastError();
}

void make_file_at(const fs::path& p, const std::string& bytes) {
  HANDLE h = CreateFileW(extended(p).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD put = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
  ASSERT_TRUE(ok && put == bytes.size());
}

std::string read_at(const fs::path& p) {
  HANDLE h = CreateFileW(extended(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<cannot open: " + std::to_string(GetLastError()) + ">";
  std::string out(4096, '\0');
  DWORD got = 0;
  const BOOL ok = ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
  CloseHandle(h);
  if (!ok) return "<cannot read>";
  out.resize(got);
  return out;
}

// Removes a tree of any depth, read-only entries included; TempDir's own
// clean-up stops at 260 characters.
void remove_tree(const fs::path& p) {
  const DWORD a = attributes(p);
  if (a == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(extended(p).c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(extended(p).c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(extended(p / L"*").c_str(), &data);
  std::vector<std::wstring> names;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring n = data.cFileName;
      if (n != L"." && n != L"..") names.push_back(n);
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  for (const std::wstring& n : names) remove_tree(p / n);
  RemoveDirectoryW(extended(p).c_str());
}

// "deep" holding top.txt and five levels of 60-character folder names, with
// a read-only file at the bottom: its path is past 360 characters.
struct DeepTree {
  fs::path root;
  std::vector<fs::path> files;  // relative to the root's parent
};

DeepTree make_deep_tree(const fs::path& parent) {
  DeepTree t;
  t.root = parent / "deep";
  make_folder_at(t.root);
  make_file_at(t.root / "top.txt", "top");
  fs::path rel = "deep";
  for (int level = 0; level < 5; ++level) {
    rel /= std::wstring(59, L'a' + level) + L"深";
    make_folder_at(parent / rel);
  }
  make_file_at(parent / rel / "bottom.txt", "bottom");
  SetFileAttributesW(extended(parent / rel / "bottom.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  t.files = {fs::path("deep") / "top.txt", rel / "bottom.txt"};
  return t;
}

// Another volume for moves that must copy: Wine shows the Linux tmpfs as
// Z:\dev\shm. Nothing when there is none.
std::optional<fs::path> other_volume_folder() {
  const fs::path shm = L"Z:\\dev\\shm";
  const DWORD a = GetFileAttributesW(shm.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  const fs::path mine = shm / ("zelmo_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                               std::to_string(GetTickCount64()));
  if (!CreateDirectoryW(mine.c_str(), nullptr)) return std::nullopt;
  return mine;
}

TEST(FileOpsWindows, FoldersDeeperThanTheOldLimitAreCopiedAndMovedWhole) {
  struct Case {
    std::string what;
    std::string mode;
    bool other_volume;
  };
  const std::vector<Case> cases = {
      {"copy", "copy", false},
      {"move on one volume", "move", false},
      {"move to another volume", "move", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    AppContext ctx(dir.path());
    const DeepTree tree = make_deep_tree(dir.path());
    ASSERT_GT(extended(dir.path() / tree.files.back()).size(), 360u);
    fs::path dest = dir / "dest";
    std::optional<fs::path> other;
    if (c.other_volume) {
      other = other_volume_folder();
      if (!other) GTEST_SKIP() << "no second volume to move to";
      dest = *other;
    } else {
      make_folder_at(dest);
    }

    EXPECT_EQ(pasted(ctx, {u8(tree.root)}, u8(dest), c.mode, "rename"),
              (json{{"done", 1}, {"errors", json::array()}}));

    EXPECT_EQ(read_at(dest / tree.files[0]), "top");
    EXPECT_EQ(read_at(dest / tree.files[1]), "bottom");
    EXPECT_TRUE(attributes(dest / tree.files[1]) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(is_there(tree.root), c.mode == "copy");
    remove_tree(tree.root);
    remove_tree(dest);
  }
}

TEST(FileOpsWindows, NamesThatDifferOnlyInCaseAreOneName) {
  TempDir dir;
  AppContext ctx(dir.path());
  fs::create_directory(dir / "src");
  fs::create_directory(dir / "dest");
  write_bytes(dir / "src" / "Report.TXT", "new");
  write_bytes(dir / "dest" / "report.txt", "old");

  EXPECT_EQ(paste_conflicts({u8(dir / "src" / "Report.TXT")}, u8(dir / "dest")),
            std::vector<std::string>{"Report.TXT"});
  EXPECT_EQ(unique_name(u8(dir / "dest"), "REPORT.txt"), u8(dir / "dest" / "REPORT (2).txt"));
  EXPECT_EQ(pasted(ctx, {u8(dir / "src" / "Report.TXT")}, u8(dir / "dest"), "copy", "rename"),
            (json{{"done", 1}, {"errors", json::array()}}));
  EXPECT_EQ(testing::read_bytes(dir / "dest" / "report.txt"), "old");
  EXPECT_EQ(testing::read_bytes(dir / "dest" / "Report (2).TXT"), "new");
}

TEST(FileOpsWindows, RenameThatOnlyChangesTheCaseTakesTheNewSpelling) {
  TempDir dir;
  write_bytes(dir / "a.txt", "A");
  EXPECT_EQ(rename_item(u8(dir / "a.txt"), "A.TXT"), "");
  EXPECT_EQ(testing::read_bytes(dir / "A.TXT"), "A");
  if (testing::under_wine())
    // Windows gives the file the new spelling; Wine 8 keeps the old one.
    GTEST_SKIP() << "Wine: a rename that only changes the case keeps the old spelling";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(u8(e.path().filename()));
  EXPECT_EQ(names, std::vector<std::string>{"A.TXT"});
}

// The system's failures reach the user in Japanese whatever the system's
// language.
TEST(FileOpsWindows, SystemFailuresReadJapanese) {
  TempDir dir;
  AppContext ctx(dir.path());
  write_bytes(dir / "file.txt", "F");
  fs::create_directory(dir / "dest");
  fs::create_directory(dir / "full");
  write_bytes(dir / "full" / "in.txt", "I");

  EXPECT_EQ(rename_item(u8(dir / "gone.txt"), "new.txt"), "ファイルが見つかりません");
  EXPECT_EQ(make_folder(u8(dir / "missing" / "deeper"), "x"), "パスが見つかりません");
  EXPECT_EQ(pasted(ctx, {u8(dir / "gone.txt")}, u8(dir / "dest"), "copy", "rename"),
            (json{{"done", 0}, {"errors", {"gone.txt: ファイルが見つかりません"}}}));

  // A file another program holds open without sharing cannot be moved.
  HANDLE held = CreateFileW((dir / "file.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(rename_item(u8(dir / "file.txt"), "moved.txt"),
            "ほかのプログラムが使用中のため、アクセスできません");
  CloseHandle(held);
}

}  // namespace
}  // namespace zelmo
