// The line writers of the settings file: single lines change, everything
// else of the user's file survives.
#include "config/ini_writers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "support/settings_folder.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

using Fixture = testing::SettingsFolder;

TEST(WriteIniValue, EditsOrInsertsOneLineKeepingEverythingElse) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  // Each entry gives the file before the call, the three arguments and the whole file expected
  // after it. In the first, [behavior] has a theme of its own, which must stay, because the search
  // ends at the next head. In the last, both breaks in the value become blanks, so no [programs]
  // head appears in the file.
  const Case cases[] = {
      {"replaces the key's line, keeps the key as the caller wrote it",
       "; top\r\n[window]\r\nTheme=white\r\n\r\n[behavior]\r\ntheme = x\r\n", "window", "theme",
       "dark", "; top\r\n[window]\r\ntheme = dark\r\n\r\n[behavior]\r\ntheme = x\r\n"},
      {"new key directly after the section's last non-blank line",
       "[window]\nwidth = 1\n; note\n\n\n[behavior]\nx = 1\n", "window", "theme", "blue",
       "[window]\nwidth = 1\n; note\ntheme = blue\n\n\n[behavior]\nx = 1\n"},
      {"section head matched ignoring case and blanks; comments are never matched",
       "[ Window ]\r\n;theme = old\r\n# theme = old\r\n", "window", "theme", "red",
       "[ Window ]\r\n;theme = old\r\n# theme = old\r\ntheme = red\r\n"},
      {"missing section is added at the end after an empty line", "[window]\nwidth = 1", "behavior",
       "lock_mode", "auto", "[window]\nwidth = 1\n\n[behavior]\nlock_mode = auto\n"},
      {"only the first occurrence of the section is searched",
       "[window]\na = 1\n[behavior]\nb = 2\n[window]\ntheme = old\n", "window", "theme", "new",
       "[window]\na = 1\ntheme = new\n[behavior]\nb = 2\n[window]\ntheme = old\n"},
      {"a colon line is not matched; the new line follows it and wins", "[window]\ntheme: old\n",
       "window", "theme", "new", "[window]\ntheme: old\ntheme = new\n"},
      {"byte-order mark dropped", "\xEF\xBB\xBF[window]\r\ntheme = a\r\n", "window", "theme", "b",
       "[window]\r\ntheme = b\r\n"},
      {"a line break in the value cannot plant another line", "[window]\n", "window", "theme",
       "x\n[programs]\neditor = evil", "[window]\ntheme = x [programs] editor = evil\n"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that no case builds on the text of the one before.
    Fixture f;
    f.put(c.before);
    EXPECT_EQ(write_ini_value(f.ctx, c.section, c.key, c.value), "") << c.name;
    // Comparing the whole text also catches changed line endings and lost blank lines.
    EXPECT_EQ(f.text(), c.after) << c.name;
  }
}

TEST(WriteIniValue, MissingFileIsCreatedAndTheValueIsRead) {
  Fixture f;
  EXPECT_EQ(write_ini_value(f.ctx, "window", "theme", "dark"), "");
  // The leading empty line is the one the writer puts before a section it adds, here to a file
  // with no lines.
  EXPECT_EQ(f.text(), "\n[window]\ntheme = dark\n");
  // Reading back through read_ini shows that writer and reader agree on the format.
  EXPECT_EQ(read_ini(f.ctx).settings.theme, "dark");
}

TEST(WriteIniValue, UnreadableFileAnswersTheErrorAndChangesNothing) {
  Fixture f;
  // The byte 0xFF cannot occur in UTF-8, so load refuses the file and nothing is saved.
  f.put("[window]\ntheme = \xff\n");
  std::string answer = write_ini_value(f.ctx, "window", "theme", "dark");
  EXPECT_NE(answer, "");
  // The write prefix would mean that the edit got as far as saving.
  EXPECT_EQ(answer.find("ini に書けません"), std::string::npos);
  EXPECT_EQ(f.text(), "[window]\ntheme = \xff\n");
}

TEST(WriteIniValue, WriteFailureAnswersTheTextWithoutItsPrefix) {
  Fixture f;
  f.put("[window]\n");
  // A program folder that has gone away: the read finds nothing, the write fails.
  AppContext gone(f.dir / "missing");
  std::string answer = write_ini_value(gone, "window", "theme", "dark");
  EXPECT_NE(answer, "");
  // save adds the prefix through ini_write_error and write_ini_value takes it off again, leaving
  // the cause.
  EXPECT_EQ(answer.find("ini に書けません"), std::string::npos) << answer;
}

TEST(IniWriteError, AccessDeniedAddsTheHintToCloseTheEditor) {
  // The second argument marks a denied access: with false the message gets the prefix alone, with
  // true the hint to close the editor follows.
  EXPECT_EQ(ini_write_error(FileError("[Errno 28] No space left on device: 'x'", false)),
            "ini に書けません: [Errno 28] No space left on device: 'x'");
  EXPECT_EQ(ini_write_error(FileError("[Errno 13] Permission denied: 'x'", true)),
            "ini に書けません: [Errno 13] Permission denied: 'x'\n\n"
            "設定ファイルをサクラエディタなどで開いていませんか？\n"
            "開いていたら閉じてから、もう一度押してください。");
}

}  // namespace
}  // namespace zelmo
