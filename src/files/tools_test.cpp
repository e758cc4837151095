/*
 * Checks how tool_commands turns a template, the selected paths and a folder into starts, without
 * running a program. Each table row holds one input and the exact result expected, and a single
 * loop compares them through ToolCommand's own equality, so the readable line and the argument
 * list must both match. PrintTo stands outside the unnamed namespace because googletest finds it
 * by argument-dependent lookup in ToolCommand's namespace.
 */
#include "files/tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo {

// Readable failures: the line and every argument in brackets.
void PrintTo(const ToolCommand& c, std::ostream* os) {
  *os << "{line=" << c.line << ", args=[";
  // The brackets show where arguments end: one argument with a blank prints as <a b>, two as
  // <a><b>.
  for (const auto& a : c.args) *os << "<" << a << ">";
  *os << "]}";
}

namespace {

using Args = std::vector<std::string>;
// Rows name their style instead of taking the NATIVE_PATH_STYLE default, so the quoting rules
// tested do not depend on the platform of the build.
constexpr auto WIN = PathStyle::windows;
constexpr auto POSIX = PathStyle::posix;

struct Case {
  std::string name;
  PathStyle style;
  std::string tmpl;
  std::vector<std::string> paths;
  std::string folder;
  // Compared in order and in number; an empty list means that nothing may be started.
  std::vector<ToolCommand> expected;
};

TEST(ToolCommands, BuildsOneStartPerPlaceholderRule) {
  // Needs a name to live until the end of the test: a temporary would be gone before tool_commands
  // expands the variable.
  testing::ScopedEnv tools("ZELMO_TOOLS_DIR", R"(C:\Tools)");
  const std::string a = R"(C:\Data\a.txt)";
  // Splitting after the path went in would break this one into three pieces, at the blanks in the
  // folder and in the file name.
  const std::string b = R"(C:\My Data\b c.txt)";
  const std::string c = R"(C:\Data\c.txt)";
  // Names a shell or a re-split line would act on: they must stay one
  // argument and never change the program.
  const std::string hostile = R"(C:\x\say "hi" & del ; $(touch pwned) `id`.txt)";
  // The line shows inserted paths without escaping quotes inside them, so it cannot be split back
  // into the arguments. An empty selection leaves the blank before {paths} in the line but adds no
  // empty argument.
  const std::vector<Case> cases = {
      {"quoted program with {paths}: one start, both paths quoted",
       WIN,
       R"("C:\Program Files\Diff\diff.exe" {paths})",
       {a, b},
       R"(C:\Data)",
       {{R"("C:\Program Files\Diff\diff.exe" "C:\Data\a.txt" "C:\My Data\b c.txt")",
         {R"(C:\Program Files\Diff\diff.exe)", a, b}}}},
      {"{path} with three paths: three starts",
       WIN,
       R"(viewer.exe /open {path} /in {folder})",
       {a, b, c},
       R"(C:\Data)",
       {{R"(viewer.exe /open C:\Data\a.txt /in C:\Data)",
         {"viewer.exe", "/open", a, "/in", R"(C:\Data)"}},
        {R"(viewer.exe /open C:\My Data\b c.txt /in C:\Data)",
         {"viewer.exe", "/open", b, "/in", R"(C:\Data)"}},
        {R"(viewer.exe /open C:\Data\c.txt /in C:\Data)",
         {"viewer.exe", "/open", c, "/in", R"(C:\Data)"}}}},
      {"{path} without a selection: nothing", WIN, "viewer.exe {path}", {}, R"(C:\Data)", {}},
      {"{paths} without a selection: one start without paths",
       WIN,
       "zip.exe -o {folder}\\all.zip {paths}",
       {},
       R"(C:\Data)",
       {{R"(zip.exe -o C:\Data\all.zip )", {"zip.exe", "-o", R"(C:\Data\all.zip)"}}}},
      {"{folder} only, inside a quoted argument",
       WIN,
       R"(cmd.exe /k "title {folder}")",
       {a},
       R"(C:\My Data)",
       {{R"(cmd.exe /k "title C:\My Data")", {"cmd.exe", "/k", R"(title C:\My Data)"}}}},
      {"environment variables expanded in the template",
       WIN,
       R"(%ZELMO_TOOLS_DIR%\grep.exe {path})",
       {a},
       "",
       {{R"(C:\Tools\grep.exe C:\Data\a.txt)", {R"(C:\Tools\grep.exe)", a}}}},
      {"{paths} inside a word: first and last path join the text",
       WIN,
       "tool.exe --files={paths};end",
       {a, b},
       "",
       {{R"(tool.exe --files="C:\Data\a.txt" "C:\My Data\b c.txt";end)",
         {"tool.exe", "--files=" + a, b + ";end"}}}},
      {"hostile name through {paths}",
       WIN,
       "tool.exe {paths}",
       {hostile},
       "",
       {{"tool.exe \"" + hostile + "\"", {"tool.exe", hostile}}}},
      {"hostile name through {path}, even without the template's quotes",
       WIN,
       "tool.exe {path}",
       {hostile},
       "",
       {{"tool.exe " + hostile, {"tool.exe", hostile}}}},
      {"a path that looks like a placeholder stays text",
       WIN,
       "tool.exe {path} {folder}",
       {"{folder}{paths}"},
       "F",
       {{"tool.exe {folder}{paths} F", {"tool.exe", "{folder}{paths}", "F"}}}},
      {"posix template with a quoted program and a hostile folder",
       POSIX,
       R"('/opt/My Tool/run' --dir={folder} {paths})",
       {"/d/it's \"x\" & y", "/d/$(touch pwned)"},
       "/d/a;b",
       {{R"x('/opt/My Tool/run' --dir=/d/a;b "/d/it's "x" & y" "/d/$(touch pwned)")x",
         {"/opt/My Tool/run", "--dir=/d/a;b", "/d/it's \"x\" & y", "/d/$(touch pwned)"}}}},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's name tells which one
  // failed.
  for (const Case& k : cases)
    EXPECT_EQ(tool_commands(k.tmpl, k.paths, k.folder, k.style), k.expected) << k.name;
}

}  // namespace
}  // namespace zelmo
