// Opening a search hit without starting anything: the argument forms of the
// known editors and the answers given before any program is started.
#include "search/grep_open.h"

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
using testing::TempDir;
using testing::write_bytes;

// Checks the argument lists alone; none of the editors named here has to be installed.
TEST(EditorGotoArgs, FormOfEachKnownEditor) {
  // The space and the Japanese letters show that the path is passed on unchanged and unquoted, as
  // part of a single argument.
  const std::string p = R"(C:\Work\メモ a.txt)";
  struct Case {
    std::string editor;
    std::int64_t line, col;
    Args args;
  };
  // Near misses stand beside the real names: `notepad.exe` must not get the notepad++ form, nor
  // `geditor` the gedit one. The upper-case and mixed-case names show that case is ignored.
  const Case cases[] = {
      {R"(C:\Program Files\sakura\sakura.exe)", 7, 5, {"-Y=7", "-X=5", p}},
      {R"(C:\Tools\SAKURA_old.EXE)", 7, 5, {"-Y=7", "-X=5", p}},
      {R"(C:\Program Files\Hidemaru\Hidemaru.exe)", 7, 5, {"/j7,5", p}},
      {R"(C:\VS Code\Code.exe)", 7, 5, {"-g", p + ":7:5"}},
      {R"(C:\VS Code\bin\code.cmd)", 12, 1, {"-g", p + ":12:1"}},
      {"/usr/bin/code", 3, 9, {"-g", p + ":3:9"}},
      {R"(C:\VS Code\code-insiders.exe)", 7, 5, {p}},  // not exactly code
      {R"(C:\Program Files\Notepad++\notepad++.exe)", 7, 5, {"-n7", "-c5", p}},
      {R"(C:\Windows\notepad.exe)", 7, 5, {p}},
      {"notepad.exe", 7, 5, {p}},
      {"/usr/bin/gedit", 7, 5, {"+7:5", p}},
      {"/usr/bin/gnome-text-editor", 7, 5, {"+7:5", p}},
      {"/usr/bin/kate", 7, 5, {"--line", "7", "--column", "5", p}},
      {"/usr/bin/mousepad", 7, 5, {"--line=7", "--column=5", p}},
      {"/usr/bin/xed", 7, 5, {"+7", p}},
      {"/usr/bin/pluma", 7, 5, {"+7", p}},
      {"/usr/bin/vim", 7, 5, {"+call cursor(7,5)", p}},
      {"/usr/bin/gvim", 7, 5, {"+call cursor(7,5)", p}},
      {"/bin/nano", 7, 5, {"+7,5", p}},
      {"/usr/local/bin/geditor", 7, 5, {p}},
      // Line and column are at least 1.
      {"sakura.exe", 0, 0, {"-Y=1", "-X=1", p}},
      {"hidemaru.exe", -3, 2, {"/j1,2", p}},
      {"code", 0, -1, {"-g", p + ":1:1"}},
  };
  for (const Case& c : cases) {
    // The editor's name is printed on failure, as it tells which row broke.
    EXPECT_EQ(editor_goto_args(c.editor, p, c.line, c.col), c.args) << c.editor;
  }
}

// Each row must be answered by the existence check, before any branch that could start a program,
// so no editor needs to be set up.
TEST(GrepOpen, MissingFileOrFolderIsReported) {
  TempDir here;
  TempDir files;
  AppContext ctx(here.path());
  write_bytes(files / "a.txt", "x\n");
  // This folder does exist, so the rows naming it fail only because their hit does not set
  // `isdir`.
  fs::create_directory(files / "folder");
  const std::string gone = path_to_utf8(files / "gone.txt");
  const std::string folder = path_to_utf8(files / "folder");
  struct Case {
    json hit;
    std::string how;
    std::string answer;
  };
  // The same missing file is asked for in several ways to show that the check comes before the
  // choice. An empty path and a hit without the key give the same answer, with nothing after the
  // colon.
  const Case cases[] = {
      {{{"path", gone}, {"line", 3}}, "auto", "ファイルが見つかりません: " + gone},
      {{{"path", gone}}, "default", "ファイルが見つかりません: " + gone},
      {{{"path", gone}}, "ocrtext", "ファイルが見つかりません: " + gone},
      {{{"path", ""}}, "editor", "ファイルが見つかりません: "},
      {json::object(), "auto", "ファイルが見つかりません: "},
      // A folder is found only for a folder hit.
      {{{"path", folder}}, "editor", "ファイルが見つかりません: " + folder},
      {{{"path", folder}, {"isdir", false}}, "auto", "ファイルが見つかりません: " + folder},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grep_open(ctx, c.hit, c.how), c.answer) << c.hit.dump() << " " << c.how;
  }
}

// Covers a failure while reading the image, which must come back as an answer with the reading
// prefix and not as an exception.
TEST(GrepOpen, RecognisedTextOfAnImageNeverRead) {
  TempDir here;
  TempDir files;
  AppContext ctx(here.path());
  // The content is no real image; the file only has to exist to get past the not-found check. The
  // program folder is new and empty, so no earlier text for it can be found there.
  write_bytes(files / "scan.png", "png");
  const json hit = {{"path", path_to_utf8(files / "scan.png")}, {"line", 2}, {"ocr", true}};
  // The last argument replaces the default recognition component, so the result does not depend on
  // what the machine offers.
  EXPECT_EQ(grep_open(ctx, hit, "ocrtext", no_ocr_component),
            "読み取れませんでした: この PC では文字認識が使えない");
}

}  // namespace
}  // namespace zelmo
