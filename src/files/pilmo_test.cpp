/*
 * Checks the candidate list, the start arguments and the not-found message. The first two are
 * computed from strings alone, so the Windows and posix cases both run on either platform. The
 * last goes through open_pilmo with a real settings file and a temporary folder in which no
 * candidate exists, so nothing is started.
 */
#include "files/pilmo.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/paths.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using Paths = std::vector<std::string>;

// Folds the script flag into the text, so one list comparison checks the places, their order and
// the way each is started.
Paths paths_of(const std::vector<PilmoCandidate>& cs) {
  Paths out;
  for (const auto& c : cs) out.push_back(c.path + (c.script ? " (script)" : ""));
  return out;
}

TEST(PilmoCandidates, InOrderOfPreference) {
  struct Case {
    std::string name;
    std::string pilmo;
    std::optional<std::string> pub;
    std::string parent;
    PathStyle style;
    Paths expected;
  };
  // The two cases without PUBLIC show the difference between the styles: Windows falls back to its
  // default public folder and yields two places, posix yields one.
  const std::vector<Case> cases = {
      {"windows, all three",
       R"(D:\apps\pilmo.exe)",
       R"(C:\Users\Public)",
       R"(C:\Apps)",
       PathStyle::windows,
       {R"(D:\apps\pilmo.exe)", R"(C:\Users\Public\tools\ピルモ\ピルモ.exe)",
        R"(C:\Apps\Q08_ピルモ\pilmo_app.py (script))"}},
      {"windows, no setting and PUBLIC unset",
       "",
       std::nullopt,
       R"(\\srv\share\apps)",
       PathStyle::windows,
       {R"(C:\Users\Public\tools\ピルモ\ピルモ.exe)",
        R"(\\srv\share\apps\Q08_ピルモ\pilmo_app.py (script))"}},
      {"a configured script goes through the interpreter",
       R"(D:\src\pilmo_app.PY)",
       R"(E:\Pub)",
       R"(C:\Apps)",
       PathStyle::windows,
       {R"(D:\src\pilmo_app.PY (script))", R"(E:\Pub\tools\ピルモ\ピルモ.exe)",
        R"(C:\Apps\Q08_ピルモ\pilmo_app.py (script))"}},
      {"posix without PUBLIC leaves that place out",
       "",
       std::nullopt,
       "/opt",
       PathStyle::posix,
       {"/opt/Q08_ピルモ/pilmo_app.py (script)"}},
      {"posix with PUBLIC",
       "/home/u/pilmo",
       "/srv/public",
       "/opt",
       PathStyle::posix,
       {"/home/u/pilmo", "/srv/public/tools/ピルモ/ピルモ",
        "/opt/Q08_ピルモ/pilmo_app.py (script)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(paths_of(pilmo_candidates(c.pilmo, c.pub, c.parent, c.style)), c.expected) << c.name;
}

TEST(PilmoCommand, ProgramTakesTheFolderScriptTakesTheInterpreter) {
  // The folder "/d x" holds a space and has to stay one argument, without quotes added.
  EXPECT_EQ(pilmo_command({"/p/pilmo", false}, "/d x", "python3"), (Paths{"/p/pilmo", "/d x"}));
  EXPECT_EQ(pilmo_command({"/p/pilmo_app.py", true}, "/d x", "python3"),
            (Paths{"python3", "/p/pilmo_app.py", "/d x"}));
}

TEST(OpenPilmo, ListsEveryPlaceWhenNothingIsThere) {
  testing::TempDir dir;
  const auto here = dir / "app";
  // The program's folder lies one level below dir because the script is looked for beside it, in
  // the parent of `here`.
  std::filesystem::create_directory(here);
  testing::write_bytes(here / "zelmo_app.ini",
                       "[programs]\npilmo = " + path_to_utf8(dir / "nope") + "\n");
  // Points PUBLIC into the temporary folder, so a copy installed on the test machine is neither
  // found nor started.
  testing::ScopedEnv pub("PUBLIC", path_to_utf8(dir / "public"));
  const bool windows = NATIVE_PATH_STYLE == PathStyle::windows;
  const std::string sep = windows ? "\\" : "/";
  const std::string program = windows ? "ピルモ.exe" : "ピルモ";
  // The places appear in the order they were tried. make_preferred turns the slashes of the
  // "public/tools" literal into backslashes on Windows, as the native style joins them.
  const std::string expected =
      "ピルモが見つかりません。設定ファイル（zelmo_app.ini）の [programs] の pilmo に、"
      "ピルモのプログラムかスクリプトの場所を書いてください。\n探した場所:\n" +
      path_to_utf8(dir / "nope") + "\n" +
      path_to_utf8((dir / "public/tools/ピルモ").make_preferred()) + sep + program + "\n" +
      path_to_utf8(dir / "Q08_ピルモ") + sep + "pilmo_app.py";
  EXPECT_EQ(open_pilmo(AppContext(here), "/tmp"), expected);
}

}  // namespace
}  // namespace zelmo
