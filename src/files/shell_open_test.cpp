// The Windows decisions of opening items and of the command prompt, checked
// on every host, and the Linux choice of terminal.
#include "files/shell_open.h"

#include <gtest/gtest.h>

#include "common/process.h"
#include "files/terminal.h"

namespace zelmo {
namespace {

using Args = std::vector<std::string>;

TEST(RunViaExplorer, ProgramsAndInstallersOnly) {
  // The near misses: "exe" has no dot, "x.exe" is only a folder on the way, ".exe" has nothing
  // before the extension, and "a.exe.txt" ends in another one.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"(C:\x\setup.exe)", true},   {R"(C:\x\SETUP.MSI)", true}, {R"(C:\x\run.Bat)", true},
      {R"(C:\x\go.cmd)", true},      {R"(C:\x\a.txt)", false},    {R"(C:\x\exe)", false},
      {R"(C:\x.exe\readme)", false}, {R"(C:\x\.exe)", false},     {R"(C:\x\a.exe.txt)", false},
      {"/home/u/tool.exe", true},    {R"(C:\x\a.com)", false},
  };
  for (const auto& [path, via] : cases) EXPECT_EQ(runs_via_explorer(path), via) << path;
}

TEST(ShellOpenWindows, ResultCodesExplorerAndMessage) {
  EXPECT_FALSE(shell_execute_succeeded(0));
  EXPECT_FALSE(shell_execute_succeeded(2));   // file not found
  EXPECT_FALSE(shell_execute_succeeded(31));  // no association
  // 32 is the last failing value and 33 the first success, so this pair pins the strict
  // comparison.
  EXPECT_FALSE(shell_execute_succeeded(32));
  EXPECT_TRUE(shell_execute_succeeded(33));
  EXPECT_EQ(explorer_exe(std::nullopt), R"(C:\Windows\explorer.exe)");
  // This folder already ends in a backslash, and the join must not add a second one.
  EXPECT_EQ(explorer_exe(std::string(R"(D:\WINNT\)")), R"(D:\WINNT\explorer.exe)");
  EXPECT_EQ(open_failed_message("ShellExecute=31", "アクセスが拒否されました。"),
            "開けませんでした（ShellExecute=31 / アクセスが拒否されました。）");
}

// cmd reads "&", "|", "^", "<" and ">" as syntax only outside quotes, so the
// name must arrive inside one pair of quotes, whole.
TEST(ShellOpenWindows, FallbackAndPromptKeepTheNameInsideQuotes) {
  const std::string name = R"(C:\a b\x&calc|y^z<w>.txt)";
  EXPECT_EQ(start_fallback_command_line(name), "cmd.exe /c start \"\" \"" + name + "\"");
  // Split again, the line yields the empty title as an argument of its own and the name in one
  // piece, its space included.
  EXPECT_EQ(split_command_line(*start_fallback_command_line(name), PathStyle::windows),
            (Args{"cmd.exe", "/c", "start", "", name}));
  // The first quote in the name would end the quoting and leave &calc& outside it as syntax, so no
  // line is built.
  EXPECT_EQ(start_fallback_command_line(R"(C:\a"&calc&".txt)"), std::nullopt);

  const std::string folder = R"(C:\Work & Play)";
  EXPECT_EQ(terminal_command_line(folder),
            "cmd.exe /c start \"\" cmd.exe /k cd /d \"" + folder + "\"");
  EXPECT_EQ(terminal_command_line(R"(C:\a"&calc)"), std::nullopt);
}

TEST(TerminalCandidates, TheUsersChoiceFirst) {
  // Whole lists are compared, so the order counts too: the Linux reveal_terminal starts the first
  // candidate it can find.
  const Args common = {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                       "mate-terminal",       "lxterminal",     "xterm"};
  EXPECT_EQ(terminal_candidates(std::nullopt), common);
  // A variable set to nothing counts as unset, so no empty candidate leads the list.
  EXPECT_EQ(terminal_candidates(std::string("")), common);
  Args with = common;
  with.insert(with.begin(), "kitty");
  EXPECT_EQ(terminal_candidates(std::string("kitty")), with);
}

}  // namespace
}  // namespace zelmo
