// The settings merge: new keys arrive with their comments at the right
// places, and every byte of the user's file that was there stays.
#include "installer/settings_merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo::installer {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

// In lower case, as merge_lines compares them with lowered section names. "window" stands first,
// which is why its keys lead the `added` lists below.
const std::vector<std::string> SECTIONS = {"window", "behavior", "programs"};

struct Merge {
  std::string bytes;
  std::vector<std::string> added;
};

// Runs one merge through real files, so reading, splitting, joining and writing are covered along
// with merge_lines. The fixed stamp cannot clash with an earlier backup because each call has its
// own folder.
Merge merge_text(const std::string& dist, const std::string& user) {
  TempDir dir;
  put_file(dir / "dist.ini", dist);
  put_file(dir / "zelmo_app.ini", user);
  Merge out;
  out.added = merge_new_keys(dir / "dist.ini", dir / "zelmo_app.ini", SECTIONS, "20261218_090000");
  out.bytes = read_bytes(dir / "zelmo_app.ini");
  return out;
}

// Compares the whole resulting file, so a lost blank line, a changed line break or a moved comment
// fails a case as surely as a missing key.
TEST(MergeNewKeys, AddsMissingKeysByteForByte) {
  struct Case {
    const char* name;
    const char* dist;
    const char* user;
    const char* after;
    std::vector<std::string> added;
  };
  // In the first case the user's lines are the behavior head (0), confirm (1), two empty lines (2,
  // 3), the programs head (4) and editor (5). The last non-blank line of behavior is 1, so the
  // addition goes in at 2: an empty line, the comment and show_hidden. The two old empty lines
  // follow it, which gives the two breaks in a row before [programs].
  const Case cases[] = {
      {"a missing key comes after the section's last non-blank line with its comment",
       "[behavior]\nconfirm = true\n\n; 隠しファイルを見せる\nshow_hidden = false\n",
       "[behavior]\nconfirm = false\n\n\n[programs]\neditor = vi\n",
       "[behavior]\nconfirm = false\n\n; 隠しファイルを見せる\nshow_hidden = false\n\n\n"
       "[programs]\neditor = vi\n",
       {"behavior.show_hidden"}},
      {"other case and \":\" count as present",
       "[window]\nwidth = 1100\nheight = 700\n",
       "[Window]\nWidth = 900\nHEIGHT: 600\n",
       "[Window]\nWidth = 900\nHEIGHT: 600\n",
       {}},
      {"a commented-out key is missing, and travels as a comment with the next key",
       "[window]\n;width = 1100\nheight = 700\n",
       "[window]\n;width = 1100\nheight = 600\n",
       "[window]\n;width = 1100\nheight = 600\n",
       {}},
      {"the commented key of the user does not count",
       "[window]\nwidth = 1100\n",
       "[window]\n;width = 900\n",
       "[window]\n;width = 900\n\nwidth = 1100\n",
       {"window.width"}},
      {"a missing section goes at the end with a final break, even without one before",
       "[programs]\n; エディタ\neditor = notepad.exe\n",
       "[window]\nwidth = 900",
       "[window]\nwidth = 900\n\n[programs]\n\n; エディタ\neditor = notepad.exe\n",
       {"programs.editor"}},
      {"CR LF and the byte-order mark stay",
       "[window]\nwidth = 1\ntheme = white\n",
       "\xEF\xBB\xBF[window]\r\nwidth = 2\r\n",
       "\xEF\xBB\xBF[window]\r\nwidth = 2\r\n\r\ntheme = white\r\n",
       {"window.theme"}},
      {"two sections each at their own point, whatever their order in the file",
       "[window]\na = 1\nb = 2\n[behavior]\nc = 3\nd = 4\n",
       "[behavior]\nc = 0\n\n[window]\na = 0\n",
       "[behavior]\nc = 0\n\nd = 4\n\n[window]\na = 0\n\nb = 2\n",
       {"window.b", "behavior.d"}},
      {"keys of other sections are never added",
       "[favorites]\nhome = ~\n[shellmenu]\nx = y\n",
       "[window]\nwidth = 1\n",
       "[window]\nwidth = 1\n",
       {}},
      {"lines before the first section of the user's file are ignored",
       "[window]\nwidth = 1\n",
       "width = 5\n[window]\n",
       "width = 5\n[window]\n\nwidth = 1\n",
       {"window.width"}},
      {"a section twice: the keys of both, additions after the last one",
       "[window]\na = 1\nb = 2\nc = 3\n",
       "[window]\na = 0\n[behavior]\n[window]\nb = 0\n; end\n\n",
       "[window]\na = 0\n[behavior]\n[window]\nb = 0\n; end\n\nc = 3\n\n",
       {"window.c"}},
      {"blank lines above a key do not travel, comments do; lines after the last key stay behind",
       "[window]\na = 1\n\n\n; about b\n; more\nb = 2\n; trailing\n",
       "[window]\na = 0\n",
       "[window]\na = 0\n\n; about b\n; more\nb = 2\n",
       {"window.b"}},
      {"a lone CR is a line break too",
       "[window]\nb = 2\n",
       "[window]\ra = 0\r",
       "[window]\na = 0\n\nb = 2\n",
       {"window.b"}},
  };
  for (const Case& c : cases) {
    const Merge m = merge_text(c.dist, c.user);
    EXPECT_EQ(m.bytes, c.after) << c.name;
    // The order counts too: in the case with two sections window.b comes before behavior.d,
    // although behavior stands first in the user's file.
    EXPECT_EQ(m.added, c.added) << c.name;
  }
}

// Runs the merge twice in one folder, first with nothing to add and then with one new key, and
// watches the file's time and the folder's names.
TEST(MergeNewKeys, BacksUpBeforeWritingAndOnlyWhenSomethingIsAdded) {
  TempDir dir;
  put_file(dir / "dist.ini", "[window]\nwidth = 1\nheight = 2\n");
  put_file(dir / "zelmo_app.ini", "[window]\nwidth = 9\nheight = 8\n");
  const auto before = fs::last_write_time(dir / "zelmo_app.ini");
  // Moved five hours back so that a rewrite in the first merge would show as a newer time.
  fs::last_write_time(dir / "zelmo_app.ini", before - std::chrono::hours(5));
  // Read back instead of computed, since a file system may store times more coarsely than the
  // clock counts them.
  const auto old_time = fs::last_write_time(dir / "zelmo_app.ini");

  // Both keys are present with other values; differing values are no reason to add or change
  // anything.
  EXPECT_TRUE(
      merge_new_keys(dir / "dist.ini", dir / "zelmo_app.ini", SECTIONS, "20261218_090000").empty());
  EXPECT_EQ(fs::last_write_time(dir / "zelmo_app.ini"), old_time);
  // The folder's full list of names also shows that no backup was made for a merge without
  // additions.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"dist.ini", "zelmo_app.ini"}));

  // theme is now the one distributed key that the user's file lacks.
  put_file(dir / "dist.ini", "[window]\nwidth = 1\nheight = 2\ntheme = white\n");
  fs::last_write_time(dir / "zelmo_app.ini", old_time);
  EXPECT_EQ(merge_new_keys(dir / "dist.ini", dir / "zelmo_app.ini", SECTIONS, "20261218_090001"),
            std::vector<std::string>{"window.theme"});
  // The backup's name is the full file name with ".bak_" and the stamp after it, so the .ini
  // ending stays in the middle.
  const fs::path bak = dir / "zelmo_app.ini.bak_20261218_090001";
  // The backup has the text from before the merge, without theme, which shows it was taken before
  // the write.
  EXPECT_EQ(read_bytes(bak), "[window]\nwidth = 9\nheight = 8\n");
  // The copy is expected to carry the modification time of the file it was made from, not the time
  // of copying.
  EXPECT_EQ(fs::last_write_time(bak), old_time);
  // Exactly one new name may appear, so a temporary file left by the write would fail here as
  // well.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"dist.ini", "zelmo_app.ini",
                                                         "zelmo_app.ini.bak_20261218_090001"}));
}

// Both failures come from read_lines, which merge_new_keys calls before it makes the backup or
// writes.
TEST(MergeNewKeys, FailuresLeaveTheUsersFileAsItWas) {
  TempDir dir;
  put_file(dir / "dist.ini", "[window]\nwidth = 1\n");
  const std::string user = "[window]\nname = \x93\xfa\x96\x7b\n";  // CP932, not UTF-8
  put_file(dir / "zelmo_app.ini", user);
  // The distributed file is fine here; the user's bytes fail the UTF-8 check in split_ini_bytes,
  // which read_lines turns into the exception.
  EXPECT_THROW(merge_new_keys(dir / "dist.ini", dir / "zelmo_app.ini", SECTIONS, "x"),
               std::runtime_error);
  // The distributed file is read first, so this call fails on the missing file before it gets to
  // the user's bytes.
  EXPECT_THROW(merge_new_keys(dir / "missing.ini", dir / "zelmo_app.ini", SECTIONS, "x"),
               std::runtime_error);
  EXPECT_EQ(read_bytes(dir / "zelmo_app.ini"), user);
  // No ".bak_x" may be there: a failed merge must not leave a backup either.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"dist.ini", "zelmo_app.ini"}));
}

// Puts every line through both functions, so each case also shows that a section line is no key
// and a key line is no section.
TEST(IniLineKinds, SectionAndKeyLines) {
  struct Case {
    const char* line;
    std::optional<std::string> section;
    std::optional<std::string> key;
  };
  // "[a]b]" and "[]" are neither kind: ini_section refuses them, and ini_key refuses a line that
  // begins with "[". The url case shows that the "=" wins over the later ":" because it comes
  // first.
  const Case cases[] = {
      {"[Window]", "window", std::nullopt},
      {"  [ behavior ]  ", "behavior", std::nullopt},
      {"[]", std::nullopt, std::nullopt},
      {"[a]b]", std::nullopt, std::nullopt},
      {"Width = 900", std::nullopt, "width"},
      {"  Theme: blue", std::nullopt, "theme"},
      {"; width = 1", std::nullopt, std::nullopt},
      {"# width = 1", std::nullopt, std::nullopt},
      {"= value", std::nullopt, std::nullopt},
      {"no separator", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"url = http://x", std::nullopt, "url"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini_section(c.line), c.section) << c.line;
    EXPECT_EQ(ini_key(c.line), c.key) << c.line;
  }
}

}  // namespace
}  // namespace zelmo::installer
