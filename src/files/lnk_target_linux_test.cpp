/*
 * Runs the Linux shortcut reader against real files, links and hand-built .lnk bytes in a
 * temporary folder. That folder also serves as the program folder given to AppContext, so the log
 * lands beside the shortcuts and lnk_log_entries can count the failures. Cases that loop over a
 * table make a new folder per row, which starts the count at zero. A readable shortcut must log
 * nothing, even when its answer is empty, while an unreadable one must answer "" and log once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/file_io.h"
#include "files/lnk_target.h"
#include "files/shell_link_writer_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::LinkFixture;
using testing::LinkText;
using testing::TempDir;

// The "[lnk]" entries the program folder's log holds.
int lnk_log_entries(const fs::path& here) {
  const std::optional<std::string> log = read_file(here / "zelmo_app.log");
  // No log file means that nothing has been logged, which counts as zero and not as an error.
  if (!log) return 0;
  int count = 0;
  for (std::size_t at = log->find("[lnk]"); at != std::string::npos;
       at = log->find("[lnk]", at + 1))
    ++count;
  return count;
}

TEST(LnkTargetLinuxTest, DesktopEntries) {
  // Rows cover key order, a byte order mark with CRLF line ends, and escapes. The quoted program
  // is escaped twice: the file holds \\" around hi, reading the value turns that into \", and
  // exec_program then drops the backslash and keeps the quote. With one of the two steps missing,
  // the word would end early at the first inner quote. Field codes such as %U and %f fall away
  // because only the first word counts.
  const struct {
    const char* label;
    std::string text;
    std::string target;
  } cases[] = {
      {"link to a web address",
       "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.jp/a?b=1\n",
       "https://example.jp/a?b=1"},
      {"link to a local file", "[Desktop Entry]\nURL=file:///srv/%E8%B3%87%E6%96%99\nType=Link\n",
       "/srv/資料"},
      {"program of an application",
       "\xEF\xBB\xBF[Desktop Entry]\r\nType=Application\r\nExec=gedit %U\r\n", "gedit"},
      {"quoted program with blanks and escapes",
       "[Desktop Entry]\nType=Application\nExec=\"/opt/My App/say \\\\\"hi\\\\\"\" %f\n",
       "/opt/My App/say \"hi\""},
      {"keys of other groups ignored",
       "[Desktop Entry]\nType=Application\nExec=/usr/bin/main\n[Desktop Action "
       "new]\nExec=/usr/bin/other\n",
       "/usr/bin/main"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    testing::write_bytes(dir / "entry.desktop", c.text);
    EXPECT_EQ(lnk_target(AppContext(dir.path()), (dir / "entry.desktop").string()), c.target);
    EXPECT_EQ(lnk_log_entries(dir.path()), 0);
  }
}

// Internet shortcuts answer their address as written, as the Windows shell
// object does, and only from their own section.
TEST(LnkTargetLinuxTest, InternetShortcutsAnswerTheirUrl) {
  // BASEURL shows that the whole key name must match, not just its ending. The file: address stays
  // percent-encoded here, unlike in a desktop entry, where it becomes a path. A missing address is
  // a valid answer of "", so these rows expect no log entry either.
  const struct {
    const char* label;
    std::string text;
    std::string target;
  } cases[] = {
      {"web address", "[InternetShortcut]\r\nURL=https://example.jp/a?b=1\r\n",
       "https://example.jp/a?b=1"},
      {"other sections and keys around it, names without case",
       "\xEF\xBB\xBF[DEFAULT]\nBASEURL=https://wrong.example/\n[internetshortcut]\nIconIndex=0\n"
       "url = file:///srv/%E8%B3%87%E6%96%99\n",
       "file:///srv/%E8%B3%87%E6%96%99"},
      {"no address", "[InternetShortcut]\nIconIndex=0\n", ""},
      {"address outside the section", "[Other]\nURL=https://wrong.example/\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    // The upper-case extension checks that the reader is chosen without regard to case.
    testing::write_bytes(dir / "site.URL", c.text);
    EXPECT_EQ(lnk_target(AppContext(dir.path()), (dir / "site.URL").string()), c.target);
    EXPECT_EQ(lnk_log_entries(dir.path()), 0);
  }
}

// The list reads targets of shortcut names and of the desktop's own links.
TEST(LnkTargetLinuxTest, ShortcutsAreKnownByNameOrAsSymbolicLinks) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  fs::create_directory_symlink(dir / "folder", dir / "link");
  testing::write_bytes(dir / "plain.txt", "x");
  // The names with a shortcut ending are never created, as the ending alone decides. Only "link"
  // needs the disk, since nothing in its name tells. "lnk" has no dot and "x.lnk.txt" ends
  // otherwise, so both fail.
  const struct {
    const char* name;
    bool shortcut;
  } cases[] = {{"a.lnk", true},      {"B.URL", true},   {"c.desktop", true}, {"link", true},
               {"plain.txt", false}, {"folder", false}, {"lnk", false},      {"x.lnk.txt", false}};
  for (const auto& c : cases) EXPECT_EQ(is_shortcut((dir / c.name).string()), c.shortcut) << c.name;
}

TEST(LnkTargetLinuxTest, SymbolicLinksAnswerTheirTargetAsAbsolutePath) {
  TempDir dir;
  fs::create_directories(dir / "資料" / "sub");
  fs::create_symlink(dir / "資料", dir / "absolute");
  // The target is joined to the folder that holds the link, not to the working directory, and then
  // normalised: 資料/sub/../sub becomes 資料/sub below the temporary folder.
  fs::create_symlink("資料/sub/../sub", dir / "relative");
  // A link is read without following it, so a target that does not exist is still answered and not
  // treated as a failure.
  fs::create_symlink("gone", dir / "dangling");
  const AppContext ctx(dir.path());
  EXPECT_EQ(lnk_target(ctx, (dir / "absolute").string()), (dir / "資料").string());
  EXPECT_EQ(lnk_target(ctx, (dir / "relative").string()), (dir / "資料" / "sub").string());
  EXPECT_EQ(lnk_target(ctx, (dir / "dangling").string()), (dir / "gone").string());
}

TEST(LnkTargetLinuxTest, ShortcutFilesAreReadFromDisk) {
  TempDir dir;
  LinkFixture local;
  local.with_link_info = true;
  local.unicode_info = true;
  // The two texts differ on purpose: the expected answer is the second, so a reader that took the
  // first despite unicode_info would be caught. The drive path comes back in its Windows form, as
  // nothing here maps it to a Linux folder.
  local.local_base_path = LinkText{"C:\\x", "C:\\文書"};
  local.common_path_suffix = LinkText{"", ""};
  testing::write_bytes(dir / "文書.LNK", testing::shell_link_bytes(local));
  LinkFixture relative;
  // With only a relative path to go by, the answer is built from the shortcut's own folder, and
  // the backslash has to become a slash.
  relative.relative_path = ".\\資料";
  testing::write_bytes(dir / "rel.lnk", testing::shell_link_bytes(relative));

  const AppContext ctx(dir.path());
  EXPECT_EQ(lnk_target(ctx, (dir / "文書.LNK").string()), "C:\\文書");
  EXPECT_EQ(lnk_target(ctx, (dir / "rel.lnk").string()), (dir / "資料").string());
  EXPECT_EQ(lnk_log_entries(dir.path()), 0);
}

TEST(LnkTargetLinuxTest, UnreadableShortcutsAnswerEmptyAndLogOnce) {
  LinkFixture good;
  good.relative_path = "a.txt";
  const std::string bytes = testing::shell_link_bytes(good);
  const struct {
    const char* label;
    // The rows fail at different points: while the .lnk bytes are parsed, when the file is looked
    // up, on the entry's Type, and on an extension that no reader takes. All must end in the same
    // empty answer.
    const char* name;
    std::string content;  // no file when empty
  } cases[] = {
      {"truncated shortcut", "cut.lnk", bytes.substr(0, bytes.size() - 6)},
      {"not a shortcut at all", "text.lnk", "hello"},
      {"missing file", "missing.lnk", ""},
      {"desktop entry of another type", "dir.desktop", "[Desktop Entry]\nType=Directory\n"},
      {"plain file", "plain.txt", "text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    if (!c.content.empty()) testing::write_bytes(dir / c.name, c.content);
    EXPECT_EQ(lnk_target(AppContext(dir.path()), (dir / c.name).string()), "");
    EXPECT_EQ(lnk_log_entries(dir.path()), 1);
  }
}

TEST(LnkTargetLinuxTest, BatchAnswersEveryPath) {
  TempDir dir;
  // The name has no extension, so this is recognised only because symbolic links are tested before
  // extensions. The target need not exist.
  fs::create_symlink("/srv/share", dir / "ok");
  testing::write_bytes(dir / "bad.lnk", "x");
  const std::string ok = (dir / "ok").string(), bad = (dir / "bad.lnk").string();
  // A failed path keeps its key with an empty value, so callers can look up whatever they asked
  // for, and one bad shortcut does not stop the batch.
  const std::map<std::string, std::string> expected{{ok, "/srv/share"}, {bad, ""}};
  EXPECT_EQ(lnk_targets(AppContext(dir.path()), {ok, bad}), expected);
  EXPECT_EQ(lnk_log_entries(dir.path()), 1);
}

}  // namespace
}  // namespace zelmo
