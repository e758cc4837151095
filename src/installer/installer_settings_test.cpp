// The installer's settings file and the reading of typed target folders.
#include "installer/installer_settings.h"

#include <gtest/gtest.h>

#include "installer/installer_platform.h"
#include "support/temp_dir.h"

namespace zelmo::installer {
namespace {

using testing::put_file;
using testing::ScopedEnv;
using testing::TempDir;

// The yes list mixes letter case, plain blanks, a tab and the ideographic space U+3000, so blanks
// of all these kinds must be dropped before the words are compared. "true!" and "y" show that a
// whole word has to match, not its beginning or a short form.
TEST(AsBool, YesWordsAreTrueAndEverythingElseFalse) {
  for (const char* yes : {"1", "true", "TRUE", " Yes ", "on", "はい", "\tOn\u3000"})
    EXPECT_TRUE(as_bool(yes)) << yes;
  for (const char* no : {"0", "false", "no", "", "off", "いいえ", "y", "2", "true!"})
    EXPECT_FALSE(as_bool(no)) << no;
}

TEST(InstallerSettingsFile, ReadsItsKeysAndFallsBackToDefaults) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    std::string install_dir;
    bool desktop, startmenu, autostart, keep;
  };
  // The cases compare with whatever default_install_dir() answers here, so they hold on a platform
  // with another default folder.
  const std::string def(default_install_dir());
  const Case cases[] = {
      {"no file", nullptr, def, true, true, false, true},
      {"every key, names in any case, with a byte-order mark",
       "\xEF\xBB\xBF[settings]\nINSTALL_DIR = D:\\apps\\ゼルモ\nDesktop_Shortcut = no\n"
       "startmenu_shortcut = 0\nautostart = はい\nkeep_settings = off\n",
       "D:\\apps\\ゼルモ", false, false, true, false},
      {"the section name in other case", "[Settings]\nautostart = yes\n", def, true, true, true,
       true},
      {"other sections are not read", "[other]\nautostart = yes\n", def, true, true, false, true},
      {"a file that is not INI counts as none", "autostart = yes\n[settings\n", def, true, true,
       false, true},
      {"a file that is not UTF-8 counts as none", "[settings]\ninstall_dir = \x83\x5B\n", def, true,
       true, false, true},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, so a settings file written by one case cannot reach the "no
    // file" case.
    TempDir dir;
    if (c.text) put_file(dir / "zelmo_setup.ini", c.text);
    const InstallerSettings s = load_installer_settings(dir / "zelmo_setup.ini");
    EXPECT_EQ(s.install_dir, c.install_dir) << c.name;
    EXPECT_EQ(s.desktop_shortcut, c.desktop) << c.name;
    EXPECT_EQ(s.startmenu_shortcut, c.startmenu) << c.name;
    EXPECT_EQ(s.autostart, c.autostart) << c.name;
    EXPECT_EQ(s.keep_settings, c.keep) << c.name;
  }
}

TEST(TargetText, QuotesBlanksAndVariables) {
  const std::string tools = "C:\\Users\\Public";
  // With this value the first case turns %ZELMO_TEST_PUBLIC%\tools\ゼルモ into
  // C:\Users\Public\tools\ゼルモ by either order of steps.
  ScopedEnv pub("ZELMO_TEST_PUBLIC", tools);
  struct Case {
    const char* typed;
    const char* install;  // prepare_target: variables, then blanks, then quotes
    const char* window;   // prepare_window_target: blanks, quotes, then variables
  };
  // An unset variable keeps its percent signs and name, and a lone pair of quotes becomes empty
  // text. In the last case the blanks outside the quotes must go first, or the quotes would not be
  // at the ends; the blank inside "/a b" stays.
  const Case cases[] = {
      {"\"%ZELMO_TEST_PUBLIC%\\tools\\ゼルモ\"", "C:\\Users\\Public\\tools\\ゼルモ",
       "C:\\Users\\Public\\tools\\ゼルモ"},
      {"  /opt/zelmo  ", "/opt/zelmo", "/opt/zelmo"},
      {"%ZELMO_TEST_UNSET_NAME%\\x", "%ZELMO_TEST_UNSET_NAME%\\x", "%ZELMO_TEST_UNSET_NAME%\\x"},
      {"\"\"", "", ""},
      {" \"/a b\" ", "/a b", "/a b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prepare_target(c.typed), c.install) << c.typed;
    EXPECT_EQ(prepare_window_target(c.typed), c.window) << c.typed;
  }
}

// sweep_temp compares these keys to recognise its own folder and the parent folder, so two
// spellings of one path must give the same key: here they differ in slashes, letter case and a
// closing separator.
TEST(TargetText, FolderKeysIgnoreCaseAndSeparators) {
  EXPECT_EQ(folder_key("C:\\Temp\\Zelmo_Setup_ab\\"), folder_key("c:/temp/zelmo_setup_AB"));
  EXPECT_NE(folder_key("/tmp/a"), folder_key("/tmp/b"));
}

}  // namespace
}  // namespace zelmo::installer
