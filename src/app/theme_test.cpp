// Colour schemes in a real settings file: what set_theme stores key by key,
// how the history grows and is read back, and the title bar's colours with
// the colour requested before the window existed.
#include "app/theme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/api.h"
#include "config/ini_writers.h"
#include "support/settings_folder.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

using Fixture = testing::SettingsFolder;

TEST(SetTheme, AnUnknownSchemeNameWritesNothing) {
  Fixture f;
  const std::string before = "\xEF\xBB\xBF; mine\r\n[window]\r\ntheme = blue\r\n\r\n[behavior]\r\n";
  f.put(before);
  for (const char* name : {"pink", "", "Blue", " blue"}) {
    EXPECT_EQ(set_theme(f.ctx, name, "", "auto", true, "auto"), "配色の名前が不正です") << name;
    EXPECT_EQ(f.text(), before) << name;
  }
}

TEST(SetTheme, StoresEachKeyInItsNormalForm) {
  struct Case {
    const char *theme, *bg, *bar, *title;
    Scheme stored;
  };
  const Case cases[] = {
      {"custom", "#12345", "red", "#ABCDEF", {"custom", "", "auto", "#abcdef"}},
      {"custom", "#A1b2C3", "#00fF00", "none", {"custom", "#A1b2C3", "#00fF00", "auto"}},
      {"custom", " #a1b2c3", "#00ff00 ", " OFF ", {"custom", "", "auto", "off"}},
      // The background counts only for the custom scheme.
      {"kinari", "#a1b2c3", "auto", "", {"kinari", "", "auto", "auto"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(set_theme(f.ctx, c.theme, c.bg, c.bar, true, c.title), "") << c.bg;
    EXPECT_EQ(_theme_now(f.ctx), c.stored) << c.bg << " " << c.bar << " " << c.title;
  }
  // The keys go to [window] line by line; the user's other lines stay.
  Fixture f;
  f.put("; colours\n[window]\nTheme = white\nwidth = 900\n\n[behavior]\nbar = #000000\n");
  EXPECT_EQ(set_theme(f.ctx, "custom", "#12345", "red", false, "#ABCDEF"), "");
  EXPECT_EQ(f.text(),
            "; colours\n[window]\ntheme = custom\nwidth = 900\nbg = \nbar = auto\n"
            "title_color = #abcdef\n\n[behavior]\nbar = #000000\n");
}

TEST(SetTheme, HistoryHoldsTheRecentSchemesNewestFirst) {
  Fixture f;
  f.put("[window]\ntheme = white\n");
  // The first change keeps the scheme it replaced.
  EXPECT_EQ(set_theme(f.ctx, "blue", "", "auto", true, "auto"), "");
  EXPECT_EQ(f.text(),
            "[window]\ntheme = blue\nbg = \nbar = auto\ntitle_color = auto\n"
            "theme_history = blue,,auto,auto | white,,auto,auto\n");

  // The same scheme again, or one picked from the history without
  // recording, leaves the history as it was.
  const std::string blue = f.text();
  EXPECT_EQ(set_theme(f.ctx, "blue", "", "nonsense", true, "AUTO"), "");
  EXPECT_EQ(f.text(), blue);
  EXPECT_EQ(set_theme(f.ctx, "white", "", "auto", false, "auto"), "");
  EXPECT_EQ(_theme_now(f.ctx).theme, "white");
  EXPECT_EQ(read_theme_history(f.ctx),
            (std::vector<Scheme>{{"blue", "", "auto", "auto"}, {"white", "", "auto", "auto"}}));

  // A scheme used before moves to the front instead of appearing twice.
  EXPECT_EQ(set_theme(f.ctx, "green", "", "#00AA00", true, "off"), "");
  EXPECT_EQ(set_theme(f.ctx, "blue", "", "auto", true, "auto"), "");
  EXPECT_EQ(read_theme_history(f.ctx), (std::vector<Scheme>{{"blue", "", "auto", "auto"},
                                                            {"green", "", "#00AA00", "off"},
                                                            {"white", "", "auto", "auto"}}));
}

TEST(SetTheme, ElevenSchemesLeaveTheNewestTen) {
  Fixture f;
  std::vector<Scheme> used;
  for (int i = 1; i <= 11; ++i) {
    const std::string bg = "#0000" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    ASSERT_EQ(set_theme(f.ctx, "custom", bg, "auto", true, "auto"), "");
    used.insert(used.begin(), Scheme{"custom", bg, "auto", "auto"});
  }
  used.resize(THEME_HIST_MAX);
  EXPECT_EQ(read_theme_history(f.ctx), used);
  EXPECT_EQ(parse_theme_history(format_theme_history(used)), used);
}

// The user marked the settings file read-only: the first key's write
// answers the write message and no key changes.
TEST(SetTheme, AFailedWriteAnswersItsMessageAndKeepsTheLaterKeys) {
  Fixture f;
  const std::string before =
      "[window]\r\ntheme = custom\r\nbg = #101010\r\nbar = #202020\r\ntitle_color = off\r\n";
  f.put(before);
  // No write bit on POSIX; the read-only attribute on Windows.
  fs::permissions(f.ini(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::string answer = set_theme(f.ctx, "blue", "", "auto", true, "auto");
  EXPECT_EQ(answer, write_ini_value(f.ctx, "window", "theme", "blue"));
  EXPECT_NE(answer.find("設定ファイルをサクラエディタなどで開いていませんか？"), std::string::npos)
      << answer;
  EXPECT_EQ(f.text(), before);
  EXPECT_EQ(_theme_now(f.ctx), (Scheme{"custom", "#101010", "#202020", "off"}));
  fs::permissions(f.ini(), fs::perms::owner_write, fs::perm_options::add);
}

TEST(ThemeNow, ReadsWindowAloneWithDefaults) {
  struct Case {
    const char* file;
    Scheme now;
  };
  const Case cases[] = {
      {"", {}},
      {"[window]\n", {}},
      {"[window]\ntheme = \nbar =\n", {}},
      // Another section's keys count for the settings record, not here.
      {"[window]\ntheme = blue\n[programs]\ntheme = green\nbar = #111111\n",
       {"blue", "", "auto", "auto"}},
      {"[window]\ntheme = custom\nbg = #AbCdEf\nBAR = #123456\ntitle_color = #AABBCC\n",
       {"custom", "#AbCdEf", "#123456", "#aabbcc"}},
      {"[window]\ntheme = gray\nbg = #abcdef\ntitle_color = blue\n", {"gray", "", "auto", "auto"}},
      // Unreadable files give the defaults.
      {"[window]\ntheme = blue\xff\n", {}},
      {"theme = blue\n[window]\ntheme = blue\n", {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    if (*c.file) f.put(c.file);
    EXPECT_EQ(_theme_now(f.ctx), c.now) << c.file;
  }
}

TEST(ThemeHistory, KeepsOnlyValidDistinctEntries) {
  struct Case {
    const char* value;
    std::vector<Scheme> kept;
  };
  const Case cases[] = {
      {"", {}},
      // The older form without the title colour.
      {"green,,auto", {{"green", "", "auto", "auto"}}},
      {" custom , #AbCdEf , #123456 , off ", {{"custom", "#AbCdEf", "#123456", "off"}}},
      {"pink,,auto,auto | blue,#12345,auto,auto | blue,,red,auto | gray,,auto,#ABCDEF | "
       "white,,auto | kinari,,auto,auto,x | green,,auto,none | gray,,,auto",
       {{"white", "", "auto", "auto"}}},
      {"blue,,auto,auto|blue , , auto , auto | white,,auto,auto | blue,,auto",
       {{"blue", "", "auto", "auto"}, {"white", "", "auto", "auto"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_theme_history(c.value), c.kept) << c.value;

  std::string many;
  for (int i = 0; i < 12; ++i)
    many += (i ? " | " : "") + std::string("custom,#0000") + (i < 10 ? "0" : "") +
            std::to_string(i) + ",auto,auto";
  const std::vector<Scheme> first = parse_theme_history(many);
  ASSERT_EQ(first.size(), THEME_HIST_MAX);
  EXPECT_EQ(first.front().bg, "#000000");
  EXPECT_EQ(first.back().bg, "#000009");
}

TEST(ThemeMethods, AnswerThePageThroughTheBridge) {
  Fixture f;
  f.put("[window]\ntheme_history = green,,auto | nonsense\n");
  Api api(f.ctx, false, "");
  Bridge bridge;
  api.register_methods(bridge);

  CallOutcome history = bridge.call("theme_history", json::array());
  ASSERT_EQ(history.kind, CallOutcome::Kind::ok) << history.error;
  EXPECT_EQ(history.value, json::parse(R"([["green","","auto","auto"]])"));

  // record and title_color may be left out: true and "auto".
  CallOutcome stored = bridge.call("set_theme", json::array({"gray", "", "#AABBCC"}));
  ASSERT_EQ(stored.kind, CallOutcome::Kind::ok) << stored.error;
  EXPECT_EQ(stored.value, "");
  EXPECT_EQ(bridge.call("theme_history", json::array()).value,
            json::parse(R"([["gray","","#AABBCC","auto"],["green","","auto","auto"]])"));
  EXPECT_EQ(bridge.call("set_theme", json::array({"pink", "", ""})).value, "配色の名前が不正です");
  EXPECT_EQ(bridge.call("set_theme", json::array({"blue", "", "", false, "#ABCDEF"})).value, "");
  EXPECT_EQ(_theme_now(f.ctx), (Scheme{"blue", "", "auto", "#abcdef"}));
  EXPECT_EQ(bridge.call("theme_history", json::array()).value.size(), 2u);

  // Without a window (the loopback server's browser) painting does nothing
  // and still answers "".
  CallOutcome painted = bridge.call("paint_title", json::array({"#8C8C8C"}));
  ASSERT_EQ(painted.kind, CallOutcome::Kind::ok) << painted.error;
  EXPECT_EQ(painted.value, "");
  EXPECT_EQ(requested_title_color(), "#8C8C8C");
  EXPECT_EQ(bridge.call("paint_title", json::array({"blue"})).value, "");
  EXPECT_EQ(requested_title_color(), "");
}

TEST(TitlePaint, TextIsBlackOnBrightCaptions) {
  struct Case {
    const char* colour;
    TitlePaint paint;
  };
  const Case cases[] = {
      // Brightness exactly 140: black.
      {"#8C8C8C", {0x8C8C8C, 0x000000}},
      {"#8B8B8B", {0x8B8B8B, 0xFFFFFF}},
      {"#FFFFFF", {0xFFFFFF, 0x000000}},
      {"#000000", {0x000000, 0xFFFFFF}},
      // 139.51: still below 140, however it would round.
      {"#ff6b04", {0x046BFF, 0xFFFFFF}},
      // The caption colour keeps red in the low byte.
      {"#123456", {0x563412, 0xFFFFFF}},
      {"", {TITLE_COLOR_DEFAULT, TITLE_COLOR_DEFAULT}},
      {"blue", {TITLE_COLOR_DEFAULT, TITLE_COLOR_DEFAULT}},
      {"#12345g", {TITLE_COLOR_DEFAULT, TITLE_COLOR_DEFAULT}},
      {"#1234567", {TITLE_COLOR_DEFAULT, TITLE_COLOR_DEFAULT}},
  };
  for (const Case& c : cases) {
    const TitlePaint got = title_paint(c.colour);
    EXPECT_EQ(got.caption, c.paint.caption) << c.colour;
    EXPECT_EQ(got.text, c.paint.text) << c.colour;
  }
}

}  // namespace
}  // namespace zelmo
