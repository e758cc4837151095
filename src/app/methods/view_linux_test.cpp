// lnk_folder against real shortcut files and symbolic links: a link to a
// folder answers the folder, a link to a file or nowhere answers "", and an
// unreadable shortcut answers "" with one "[lnk]" log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/methods/view.h"
#include "common/file_io.h"
#include "files/shell_link_writer_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::LinkFixture;
using testing::TempDir;

// Counts the tag's occurrences rather than lines, stepping on from each hit. When no log text was
// read the count is 0, so a test that expects silence needs no log file.
int lnk_log_lines(const fs::path& here) {
  const std::optional<std::string> log = read_file(here / "zelmo_app.log");
  int count = 0;
  for (std::size_t at = log ? log->find("[lnk]") : std::string::npos; at != std::string::npos;
       at = log->find("[lnk]", at + 1))
    ++count;
  return count;
}

// Only the relative path is set, so the target has to be worked out from the folder the shortcut
// lies in.
std::string shortcut_to(const std::string& relative) {
  LinkFixture f;
  f.relative_path = relative;
  return testing::shell_link_bytes(f);
}

TEST(LnkFolderLinux, AnswersTheTargetOnlyWhenItIsAFolder) {
  TempDir dir;
  fs::create_directories(dir / "資料" / "月次");
  testing::write_bytes(dir / "資料" / "memo.txt", "x");
  fs::create_symlink(dir / "資料", dir / "folder-link");
  fs::create_symlink(dir / "資料" / "memo.txt", dir / "file-link");
  fs::create_symlink(dir / "gone", dir / "dangling");
  // The stored path uses backslashes and starts at the shortcut's own folder: ".\資料\月次" beside
  // dir/月次.lnk has to come out as dir/資料/月次.
  testing::write_bytes(dir / "月次.lnk", shortcut_to(".\\資料\\月次"));
  testing::write_bytes(dir / "memo.lnk", shortcut_to(".\\資料\\memo.txt"));
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"folder-link", (dir / "資料").string()},
      {"月次.lnk", (dir / "資料" / "月次").string()},
      {"file-link", ""},
      {"memo.lnk", ""},
      {"dangling", ""},
  };
  const AppContext ctx(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lnk_folder(ctx, (dir / c.name).string()), c.answer);
  }
  // A target that is a file or missing is an ordinary "" answer and leaves no log line.
  EXPECT_EQ(lnk_log_lines(dir.path()), 0);
}

TEST(LnkFolderLinux, UnreadableShortcutAnswersEmptyAndLogsOnce) {
  TempDir dir;
  testing::write_bytes(dir / "broken.lnk", "not a shortcut");
  EXPECT_EQ(lnk_folder(AppContext(dir.path()), (dir / "broken.lnk").string()), "");
  EXPECT_EQ(lnk_log_lines(dir.path()), 1);
}

// The argument carries quotes and a "~". Both have to be resolved before the link is followed:
// "~/share" becomes home/share, which leads to home/共有. The home folder is separate from the
// program folder, so a lookup in the wrong one fails.
TEST(LnkFolderLinux, PathIsExpandedFirst) {
  TempDir dir;
  TempDir home;
  testing::ScopedEnv home_var(testing::PROFILE_VARIABLE, home.path().string());
  fs::create_directories(home / "共有");
  fs::create_symlink(home / "共有", home / "share");
  EXPECT_EQ(lnk_folder(AppContext(dir.path()), "\"~/share\""), (home / "共有").string());
}

}  // namespace
}  // namespace zelmo
