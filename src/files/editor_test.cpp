#include "files/editor.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

TEST(ChooseEditor, TakesTheSettingOnlyWhenItNamesAnExistingFile) {
  struct Case {
    std::string expanded;
    bool exists;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {R"(C:\Tools\sakura.exe)", true, R"(C:\Tools\sakura.exe)"},
      {R"(C:\Tools\missing.exe)", false, "notepad.exe"},
      {"", false, "notepad.exe"},
      {"", true, "notepad.exe"},
  };
  // The last row claims an existing file for an empty setting: the empty text alone must lead to
  // the fallback.
  for (const Case& c : cases)
    EXPECT_EQ(choose_editor(c.expanded, c.exists, [] { return std::string("notepad.exe"); }),
              c.chosen)
        << c.expanded;
}

TEST(EditorExe, ExpandsTheSettingAndChecksTheFile) {
  testing::TempDir dir;
  const AppContext ctx(dir.path());
  testing::write_bytes(dir / "ed.sh", "#!/bin/sh\n");
  testing::ScopedEnv var("ZELMO_EDITOR_DIR", path_to_utf8(dir.path()));
  Settings s;
  s.editor = "\"%ZELMO_EDITOR_DIR%/ed.sh\"";
  // The setting's own spelling of the path, separators included.
  EXPECT_EQ(editor_exe(ctx, s), path_to_utf8(dir.path()) + "/ed.sh");
  s.editor = "%ZELMO_EDITOR_DIR%/missing.sh";
  // Compared with default_editor() and not a fixed name, because the answer on Linux depends on
  // the desktop.
  EXPECT_EQ(editor_exe(ctx, s), default_editor());
  s.editor = "%ZELMO_EDITOR_DIR%";  // a folder is no editor
  EXPECT_EQ(editor_exe(ctx, s), default_editor());
}

TEST(OpenIni, AnswersWhenThereIsNoSettingsFile) {
  testing::TempDir dir;
  // The folder is empty, so open_ini answers before it reads settings or starts anything.
  EXPECT_EQ(open_ini(AppContext(dir.path())), "ini がありません");
}

}  // namespace
}  // namespace zelmo
