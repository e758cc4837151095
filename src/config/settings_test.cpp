// The settings reader: the file's dialect, every normalisation of a key, the
// list sections and the log lines for what cannot be read.
#include "config/settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// An application context on its own temporary folder, so that each test has a separate settings
// file and log. `dir` must be declared before `ctx`, which is initialised from its path.
struct Fixture {
  TempDir dir;
  AppContext ctx{dir.path()};

  // Goes through a real file instead of calling read_ini_text, so file reading is covered as well.
  IniResult read(std::string_view text) {
    write_bytes(dir / "zelmo_app.ini", text);
    return read_ini(ctx);
  }
  std::string log() const {
    auto p = dir / "zelmo_app.log";
    // A log that was never created reads as empty text, so tests can compare with "" to prove that
    // nothing was logged.
    return std::filesystem::exists(p) ? read_bytes(p) : std::string();
  }
  int log_lines() const {
    std::string l = log();
    // Log lines end in CR LF; counting only the LF gives one per line.
    return static_cast<int>(std::count(l.begin(), l.end(), '\n'));
  }
};

// The fixture writes no file here, so this takes the path on which read_file returns no bytes. The
// values repeat the initialisers of Settings and must change with them.
TEST(ReadIni, MissingFileGivesEveryDefaultWithoutLogging) {
  Fixture f;
  IniResult got = read_ini(f.ctx);
  const Settings& s = got.settings;
  EXPECT_EQ(s.width, 1100);
  EXPECT_EQ(s.height, 720);
  EXPECT_EQ(s.theme, "white");
  EXPECT_EQ(s.timeout_sec, 5);
  EXPECT_EQ(s.lock_mode, "manual");
  EXPECT_EQ(s.lock_item, "InfoCage FileShell > 解除");
  EXPECT_EQ(s.recent_max, 30);
  EXPECT_TRUE(s.preview);
  EXPECT_FALSE(s.show_hidden);
  EXPECT_TRUE(got.favorites.empty());
  EXPECT_EQ(got.problem, "");
  EXPECT_EQ(f.log(), "");
}

// One key at a time in [behavior] or [window]; the value after normalisation.
TEST(ReadIni, NormalisesEachKey) {
  // One input line, a getter for the field it affects and the expected value as text, so that
  // numbers, flags and words share one table.
  struct Case {
    const char* line;
    std::function<std::string(const Settings&)> get;
    std::string want;
  };
  // Makes a getter from a member pointer. The pointer is captured by value because the getter
  // outlives this call.
  auto num = [](std::int64_t Settings::*f) {
    return [f](const Settings& s) { return std::to_string(s.*f); };
  };
  auto txt = [](std::string Settings::*f) { return [f](const Settings& s) { return s.*f; }; };
  auto flag = [](bool Settings::*f) {
    return [f](const Settings& s) { return std::string(s.*f ? "true" : "false"); };
  };
  // The rows cover both ends of the limits, values that have none (lock_max stays -4), full-width
  // digits, a full-width space after a word, mixed case in keys and a colon as separator. Free
  // text such as theme and bar_label keeps its case, whereas words from a fixed list come back
  // lowered.
  const Case cases[] = {
      {"timeout_sec = 0", num(&Settings::timeout_sec), "1"},
      {"timeout_sec = -7", num(&Settings::timeout_sec), "1"},
      {"size_timeout_sec = 0", num(&Settings::size_timeout_sec), "1"},
      {"recent_max = 500", num(&Settings::recent_max), "200"},
      {"recent_max = -1", num(&Settings::recent_max), "0"},
      {"auto_refresh_sec = -3", num(&Settings::auto_refresh_sec), "0"},
      {"auto_refresh_sec = 0", num(&Settings::auto_refresh_sec), "0"},
      {"auto_refresh_sec = 99999", num(&Settings::auto_refresh_sec), "3600"},
      {"grep_max = 50", num(&Settings::grep_max), "100"},
      {"grep_max = 30000", num(&Settings::grep_max), "20000"},
      {"grep_max_mb = 0", num(&Settings::grep_max_mb), "1"},
      {"preview_max_mb = -5", num(&Settings::preview_max_mb), "1"},
      {"preview_width = 2000", num(&Settings::preview_width), "1600"},
      {"preview_width = 10", num(&Settings::preview_width), "160"},
      {"lock_max = -4", num(&Settings::lock_max), "-4"},
      {"ocr_timeout_sec = 0", num(&Settings::ocr_timeout_sec), "0"},
      {"width = １２８０", num(&Settings::width), "1280"},
      {"height =  +900 ", num(&Settings::height), "900"},
      {"show_hidden = はい", flag(&Settings::show_hidden), "true"},
      {"show_hidden = YES", flag(&Settings::show_hidden), "true"},
      {"show_hidden = on", flag(&Settings::show_hidden), "true"},
      {"show_hidden = 2", flag(&Settings::show_hidden), "false"},
      {"preview = no", flag(&Settings::preview), "false"},
      {"lock_mode = Manual", txt(&Settings::lock_mode), "manual"},
      {"lock_mode = OFF", txt(&Settings::lock_mode), "off"},
      {"lock_mode = sometimes", txt(&Settings::lock_mode), "auto"},
      {"second_launch = WINDOW", txt(&Settings::second_launch), "window"},
      {"second_launch = windows", txt(&Settings::second_launch), "tab"},
      {"middle_click = Back", txt(&Settings::middle_click), "back"},
      {"middle_click = behind", txt(&Settings::middle_click), "front"},
      {"lnk_folder = Explorer", txt(&Settings::lnk_folder), "explorer"},
      {"lnk_folder = never", txt(&Settings::lnk_folder), "ask"},
      {"lock_ui = HIDE", txt(&Settings::lock_ui), "hide"},
      {"lock_ui = maybe", txt(&Settings::lock_ui), "auto"},
      {"theme = Dark　", txt(&Settings::theme), "Dark"},
      {"bar_label = ICON", txt(&Settings::bar_label), "ICON"},
      {"editor = \"C:\\Tools\\ed.exe\"", txt(&Settings::editor), "\"C:\\Tools\\ed.exe\""},
      {"TimeOut_Sec = 9", num(&Settings::timeout_sec), "9"},
      {"timeout_sec: 8", num(&Settings::timeout_sec), "8"},
  };
  for (const Case& c : cases) {
    // A new fixture for each row keeps the log of one case from reaching the next.
    Fixture f;
    // The section is [behavior] even for width and height, since the reader takes any key from any
    // of its three main sections.
    IniResult got = f.read(std::string("[behavior]\r\n") + c.line + "\r\n");
    EXPECT_EQ(c.get(got.settings), c.want) << c.line;
    // Correcting a value is silent: a timeout of -7 becomes 1 without a log line. Only text that
    // is no number is reported, as the next test shows.
    EXPECT_EQ(f.log(), "") << c.line;
  }
}

TEST(ReadIni, NonNumberKeepsDefaultAndLogsOneLine) {
  Fixture f;
  // "1 2" is rejected as a whole; the leading 1 is not taken.
  IniResult got = f.read("[behavior]\ntimeout_sec = abc\nrecent_max = 1 2\n");
  EXPECT_EQ(got.settings.timeout_sec, 5);
  EXPECT_EQ(got.settings.recent_max, 30);
  std::string log = f.log();
  // The blank in front and the CR LF behind pin down both ends of the message, so extra text after
  // it would fail the test.
  EXPECT_NE(log.find(" [ini] timeout_sec = 'abc' を読み飛ばしました\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("[ini] recent_max = '1 2' を読み飛ばしました"), std::string::npos) << log;
  EXPECT_EQ(f.log_lines(), 2);
}

// Traces the order of application: timeout_sec is 3 from [window], then 7 from [programs],
// although [programs] comes first in the file. width goes from 800 to 900 and then 950.
TEST(ReadIni, LaterSectionWinsAndRepeatedKeyTakesLaterValue) {
  Fixture f;
  IniResult got = f.read(
      "[programs]\ntimeout_sec = 7\n"
      "[window]\ntimeout_sec = 3\nwidth = 800\n"
      "[behavior]\nwidth = 900\nwidth = 950\n"
      "[window]\nheight = 500\n");
  EXPECT_EQ(got.settings.timeout_sec, 7);  // [programs] is read last
  EXPECT_EQ(got.settings.width, 950);
  EXPECT_EQ(got.settings.height, 500);  // a repeated section is one section
}

// A semicolon starts a comment only at the beginning of a line, indented or not; inside a value it
// is kept. The first separator splits key and value, so "C:\a=b:c" stays whole.
TEST(ReadIni, DialectDetails) {
  Fixture f;
  IniResult got = f.read(
      "\xEF\xBB\xBF; comment\n"
      "# another\n"
      "[window]\n"
      "theme = a ; not a comment\n"
      "  ; indented comment\n"
      "[programs]\n"
      "editor = first\n"
      "   second line\n"
      "\n"
      "   third after blank\n"
      "pilmo=C:\\a=b:c\n"
      "[unknown]\n"
      "width = 1\n"
      "[ window ]\n"
      "height = 2\n");
  EXPECT_EQ(got.settings.theme, "a ; not a comment");
  // Indented lines continue the value without their indentation, and the blank line between them
  // is kept as an empty line.
  EXPECT_EQ(got.settings.editor, "first\nsecond line\n\nthird after blank");
  EXPECT_EQ(got.settings.pilmo, "C:\\a=b:c");
  EXPECT_EQ(got.settings.width, 1100);
  // "[ window ]" with inner blanks is a different section from "[window]", so its height is not
  // applied. Like [unknown], it is passed over without a log line.
  EXPECT_EQ(got.settings.height, 720);
  EXPECT_EQ(f.log(), "");
}

TEST(ReadIni, SkippedLinesAreLoggedOnceAndTheRestApplies) {
  Fixture f;
  IniResult got = f.read("[window]\nwidth = 1000\njust some words\n= novalue key\nheight = 600\n");
  EXPECT_EQ(got.settings.width, 1000);
  EXPECT_EQ(got.settings.height, 600);
  std::string log = f.log();
  EXPECT_NE(log.find("[ini] 読めません: "), std::string::npos);
  EXPECT_NE(log.find("just some words"), std::string::npos);
  EXPECT_NE(log.find("= novalue key"), std::string::npos);
  // Looks for a second "[ini]" after the first: the two bad lines must share one log entry.
  EXPECT_EQ(log.find("[ini]", log.find("[ini]") + 1), std::string::npos) << log;
  // The page hears the same reason as the log (whose line breaks are CR LF).
  EXPECT_NE(got.problem.find("\t[3 行目] 'just some words'"), std::string::npos) << got.problem;
  EXPECT_NE(got.problem.find("\t[4 行目] '= novalue key'"), std::string::npos) << got.problem;
  // Only the first line of the reason is compared, as its later line breaks are written
  // differently in the log.
  EXPECT_NE(log.find("[ini] 読めません: " + got.problem.substr(0, got.problem.find('\n'))),
            std::string::npos)
      << log;
}

// Both texts also hold valid entries (width 1000 in each), which must not be applied: such a file
// is refused as a whole.
TEST(ReadIni, UnreadableContentGivesDefaultsAndALogLine) {
  const std::string cases[] = {
      "width = 1000\n[window]\nheight = 600\n",      // a key before any section
      "[window]\nwidth = 1000\ntheme = \xff\xfe\n",  // not UTF-8
  };
  for (const std::string& text : cases) {
    Fixture f;
    IniResult got = f.read(text);
    EXPECT_EQ(got.settings.width, 1100) << text;
    EXPECT_EQ(got.settings.height, 720) << text;
    EXPECT_NE(f.log().find("[ini] 読めません: "), std::string::npos) << text;
    EXPECT_FALSE(got.problem.empty()) << text;
    // The whole reason can be searched for here, which requires it to be a single line in both
    // cases.
    EXPECT_NE(f.log().find("[ini] 読めません: " + got.problem), std::string::npos) << text;
  }
  Fixture dir_instead_of_file;
  // A folder under the file's name exists but cannot be read as a file, so it must be reported as
  // a failure and not treated as a missing file.
  std::filesystem::create_directory(dir_instead_of_file.dir / "zelmo_app.ini");
  const IniResult unread = read_ini(dir_instead_of_file.ctx);
  EXPECT_EQ(unread.settings.width, 1100);
  EXPECT_NE(dir_instead_of_file.log().find("[ini] 読めません: "), std::string::npos);
  EXPECT_FALSE(unread.problem.empty());
  EXPECT_NE(dir_instead_of_file.log().find("[ini] 読めません: " + unread.problem),
            std::string::npos);
}

TEST(ReadIni, ListSectionsKeepOrderCaseAndSkipEmptyValues) {
  Fixture f;
  // Must be set before the read, because favourites are expanded while the file is read, not when
  // they are used.
  testing::ScopedEnv zdir("ZELMO_TEST_DIR", std::string("/data/x"));
  IniResult got = f.read(
      "[favorites]\n"
      "Work = /srv/Work\n"
      "empty =\n"
      "報告 = \"$ZELMO_TEST_DIR/報告\"\n"
      "[tools]\n"
      "Diff = \"/usr/bin/meld\" {paths}  \n"
      "none = \n"
      "[shellmenu]\n"
      "解除 = InfoCage FileShell > 解除\n");
  // ASSERT stops the test on a wrong count, before the indexing below could run past the end.
  // Three entries give two favourites because the one with an empty value is dropped.
  ASSERT_EQ(got.favorites.size(), 2u);
  EXPECT_EQ(got.favorites[0].name, "Work");
  EXPECT_EQ(got.favorites[0].path, "/srv/Work");
  EXPECT_EQ(got.favorites[1].name, "報告");
  EXPECT_EQ(got.favorites[1].path, "/data/x/報告");
  ASSERT_EQ(got.settings.tools.size(), 1u);
  EXPECT_EQ(got.settings.tools[0].name, "Diff");
  // The quotes stay in a tool's command, while the favourite above lost them in expansion; the
  // trailing blanks are gone.
  EXPECT_EQ(got.settings.tools[0].cmd, "\"/usr/bin/meld\" {paths}");
  ASSERT_EQ(got.settings.shellmenu.size(), 1u);
  EXPECT_EQ(got.settings.shellmenu[0].item, "InfoCage FileShell > 解除");
}

}  // namespace
}  // namespace zelmo
