/*
 * Checks the argument lists that exec_commands makes, without starting anything. One table covers
 * the codes, quoting and empty input; the second test passes names that a shell would act on or
 * that look like codes themselves.
 */
#include "shell/desktop_exec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo {
namespace {

using Args = std::vector<std::string>;
using Commands = std::vector<Args>;

struct ExecCase {
  std::string exec;
  Args paths;
  Commands commands;
};

TEST(ExecCommands, SplitsTheLineThenFillsTheCodesInsideEachArgument) {
  const Args two = {"/d/a b.txt", "/d/c.txt"};
  // "%z%F" loses the unknown code and keeps the path. With no paths "rec %f" gives no command at
  // all, not one without its argument.
  const std::vector<ExecCase> cases = {
      {"rec %F", two, {{"rec", "/d/a b.txt", "/d/c.txt"}}},
      {"rec %f", two, {{"rec", "/d/a b.txt"}, {"rec", "/d/c.txt"}}},
      {"rec --in=%f x", two, {{"rec", "--in=/d/a b.txt", "x"}, {"rec", "--in=/d/c.txt", "x"}}},
      {"rec %U", two, {{"rec", "file:///d/a%20b.txt", "file:///d/c.txt"}}},
      {"rec %u", {"/d/日本.txt"}, {{"rec", "file:///d/%E6%97%A5%E6%9C%AC.txt"}}},
      {"rec -o=%F", two, {{"rec", "-o=/d/a b.txt", "-o=/d/c.txt"}}},
      {"\"/opt/My Tool/rec\" '%F' \"%f\"", {"/d/x"}, {{"/opt/My Tool/rec", "/d/x", "/d/x"}}},
      {"rec 100%% %i %c %k %z%F", {"/d/x"}, {{"rec", "100%", "/d/x"}}},
      {"rec %i", {"/d/x"}, {{"rec"}}},
      {"rec ''", {"/d/x"}, {{"rec", ""}}},
      {"rec trailing%", {"/d/x"}, {{"rec", "trailing"}}},
      {"rec", two, {{"rec"}}},
      {"", two, {}},
      {"   ", two, {}},
      {"rec %f", {}, {}},
  };
  for (const ExecCase& c : cases) EXPECT_EQ(exec_commands(c.exec, c.paths), c.commands) << c.exec;
}

TEST(ExecCommands, NeverReadsAFileNameAsPartOfTheCommand) {
  const Args hostile = {
      "/d/a; touch pwned", "/d/$(id)",        "/d/`id`",
      "/d/it's \"q\"",     "/d/two  blanks ", "/d/-rf",
      "/d/%F %f",          "/d/back\\slash",  "/d/*",
  };
  // Each name must come back unchanged as one argument through both ways of filling: %f appends
  // the path to the text, %F builds a new argument for it.
  for (const std::string& name : hostile) {
    EXPECT_EQ(exec_commands("rec %f", {name}), (Commands{{"rec", name}})) << name;
    EXPECT_EQ(exec_commands("rec %F", {name}), (Commands{{"rec", name}})) << name;
  }
  Args all = {"rec"};
  all.insert(all.end(), hostile.begin(), hostile.end());
  EXPECT_EQ(exec_commands("rec %F", hostile), Commands{all});
}

}  // namespace
}  // namespace zelmo
