/*
 * Checks command-line splitting for both styles, Windows quoting, and the error answers of
 * starting a program. The splitting and quoting tables are pure text and need nothing from the
 * host, while the last test calls the real start functions and expects each attempt to fail.
 */
#include "common/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

constexpr auto WIN = PathStyle::windows;
constexpr auto POSIX = PathStyle::posix;

struct SplitCase {
  PathStyle style;
  std::string line;
  Args args;
};

TEST(SplitCommandLine, FollowsEachPlatformsQuotingRules) {
  // Raw strings keep the backslashes countable: in "C:\dir\\" the two before the quote give one
  // and let it close, while the three in a\\\"b give one and a literal quote.
  const std::vector<SplitCase> cases = {
      {WIN, "", {}},
      {WIN, "   \t ", {}},
      {WIN, "a  b\tc", {"a", "b", "c"}},
      {WIN,
       R"("C:\Program Files\Ed\ed.exe" /n "C:\a b\x.txt")",
       {R"(C:\Program Files\Ed\ed.exe)", "/n", R"(C:\a b\x.txt)"}},
      {WIN, R"(C:\dir\ a\\b)", {R"(C:\dir\)", R"(a\\b)"}},
      {WIN, R"(a"b c"d)", {"ab cd"}},
      {WIN, R"("" x)", {"", "x"}},
      {WIN, R"("say ""hi""")", {R"(say "hi")"}},
      {WIN, R"(\"x\")", {R"("x")"}},
      {WIN, R"("C:\dir\\" next)", {R"(C:\dir\)", "next"}},
      {WIN, R"(a\\\"b)", {R"(a\"b)"}},
      {WIN, R"("open end)", {"open end"}},
      {WIN, "'single' stays", {"'single'", "stays"}},
      {POSIX, "", {}},
      {POSIX, "a  b\tc", {"a", "b", "c"}},
      {POSIX,
       R"("/opt/My App/app" --x 'it''s' {paths})",
       {"/opt/My App/app", "--x", "its", "{paths}"}},
      {POSIX, R"('$(keep) `this`' "a\"b\\c\$d" x\ y)", {"$(keep) `this`", R"(a"b\c$d)", "x y"}},
      {POSIX, R"("back\slash" '')", {R"(back\slash)", ""}},
      {POSIX, "a;b&c", {"a;b&c"}},
      {POSIX, "trailing\\", {"trailing\\"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(split_command_line(c.line, c.style), c.args)
        << (c.style == WIN ? "windows: " : "posix: ") << c.line;
}

TEST(QuoteWindowsArg, ReadsBackUnchanged) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {R"(C:\dir\x.txt)", R"(C:\dir\x.txt)"},
      {"", R"("")"},
      {"a b", R"("a b")"},
      {R"(C:\a b\)", R"("C:\a b\\")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {"a&b;c", "a&b;c"},
  };
  for (const auto& [arg, quoted] : cases) {
    EXPECT_EQ(quote_windows_arg(arg), quoted) << arg;
    // The exact text alone would not show that the splitter undoes it, so each row is also read
    // back as one argument.
    EXPECT_EQ(split_command_line(quoted, WIN), Args{arg}) << arg;
  }
  const Args all = {R"(C:\Program Files\x.exe)", "", R"(tail\)", R"(q"q)", "$(x) & y"};
  EXPECT_EQ(split_command_line(windows_command_line(all), WIN), all);
}

TEST(StartProcess, AnswersTheSystemsTextWhenNothingCanBeStarted) {
  testing::TempDir dir;
  // Only a non-empty answer is required, since the wording can come from the system.
  EXPECT_NE(start_process({path_to_utf8(dir / "missing-program")}, ""), "");
  EXPECT_NE(start_process({"/bin/true"}, path_to_utf8(dir / "no such folder")), "");
  EXPECT_EQ(start_process({}, ""), "起動するプログラムがありません");
  EXPECT_EQ(start_command_line("", ""), "起動するプログラムがありません");
}

}  // namespace
}  // namespace zelmo
