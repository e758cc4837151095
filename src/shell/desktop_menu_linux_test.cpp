/*
 * Follows an entry from its definition file to the program it starts. The fixture writes
 * definitions into a private data folder, the engine builds its menu from them, and a recorder
 * program in the Exec lines shows which folder and arguments a run received. The tests look
 * entries up by menu path, invoke them with awkward file names, and check the answers for missing
 * items and for a program that cannot start.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "shell/shell_menu.h"
#include "support/recorder_desktop.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::write_bytes;

// Written without "(&U)": the engine finds the entry by this shorter path and answers with the
// full name.
const char* const UNLOCK = "InfoCage FileShell > 解除";

// A private desktop whose only definitions are the ones a test writes: a
// service menu whose "解除(&U)" starts the recorder with all items, and a
// file-manager action for pictures only.
class DesktopMenu : public ::testing::Test {
 protected:
  // GIO keeps its type database and folders from first use on, so it meets
  // them here, with the machine's own, before any test hides the system's
  // definitions; the definitions themselves are read afresh for every menu.
  static void SetUpTestSuite() {
    // The results are thrown away; both calls are made for what GIO loads on first use.
    g_free(g_content_type_guess("x.txt", nullptr, 0, nullptr));
    g_list_free_full(g_app_info_get_all_for_type("text/plain"), g_object_unref);
  }

  void SetUp() override {
    // XDG_DATA_DIRS points here, so this folder has to stay empty for the system's definitions to
    // stay out of the menus.
    fs::create_directories(root() / "empty");
    fs::create_directories(work());
    // lock is hidden by NoDisplay, which gives the tests an entry that is defined but must not be
    // found.
    write_definition("kio/servicemenus/infocage.desktop",
                     "[Desktop Entry]\nType=Service\nMimeType=all/all;\nActions=lock;unlock;\n"
                     "X-KDE-Submenu=InfoCage FileShell\n"
                     "[Desktop Action lock]\nName=暗号化(&E)\nExec=" +
                         desk_.recorder() + " lock %F\nNoDisplay=true\n" +
                         "[Desktop Action unlock]\nName=解除(&U)\nExec=" + desk_.recorder() +
                         " %F\n");
    write_definition("file-manager/actions/shrink.desktop",
                     "[Desktop Entry]\nType=Action\nName=Shrink\nName[ja]=画像を縮小\n"
                     "Profiles=main;\n[X-Action-Profile main]\nExec=" +
                         desk_.recorder() + " %f\nMimeTypes=image/png;\n");
  }

  fs::path root() const { return desk_.root(); }
  fs::path work() const { return root() / "work"; }
  // Takes a name relative to the data folder and makes the folders on the way, so a test can add a
  // definition after the engine exists.
  void write_definition(const std::string& name, const std::string& text) const {
    const fs::path file = desk_.data_folder() / name;
    fs::create_directories(file.parent_path());
    write_bytes(file, text);
  }
  std::string file(const std::string& name, const std::string& bytes = "plain text\n") const {
    write_bytes(work() / name, bytes);
    return path_to_utf8(work() / name);
  }

  // The walked menu without the applications GIO offers, which depend on
  // what this machine has installed.
  std::vector<std::string> listed(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    // The prefix removes the submenu and its entries alike, since an entry's path begins with the
    // name of its submenu.
    for (const MenuEntry& e : engine_.items(paths, 20))
      if (!e.path.starts_with("プログラムから開く"))
        out.push_back(std::string(1, e.kind) + " " + e.path);
    return out;
  }

  // Order matters: system_dirs_ reads the root of desk_, so desk_ must come first. Members are
  // destroyed in reverse, so the variable's guard also ends before the desktop it points into.
  testing::RecorderDesktop desk_{{}, false};
  testing::ScopedEnv system_dirs_{"XDG_DATA_DIRS", path_to_utf8(desk_.root() / "empty")};
  ShellMenuEngine engine_{make_desktop_menu_provider};
};

TEST_F(DesktopMenu, ListsServiceMenusAndGreyActionsAsTheEngineNamesThem) {
  const std::string memo = file("memo.txt");
  // P marks a submenu, E an entry that can be chosen and D a grey one. The separator that the
  // provider puts before the file-manager actions is not listed.
  EXPECT_EQ(listed({memo}),
            (std::vector<std::string>{"P InfoCage FileShell", "E InfoCage FileShell > 解除(&U)",
                                      "D 画像を縮小"}));
  EXPECT_EQ(engine_.state(memo, UNLOCK, 20), "ENABLED");
  EXPECT_EQ(engine_.state(memo, "画像を縮小", 20), "DISABLED");
  EXPECT_EQ(engine_.state(memo, "InfoCage FileShell > 暗号化", 20), "NOTFOUND");
  // Invoking a grey entry is answered with its state, not with "OK".
  EXPECT_EQ(engine_.invoke({memo}, "画像を縮小", 20), "DISABLED 画像を縮小");

  // Definitions are read for every menu: one written now shows at once.
  write_definition("kio/servicemenus/folders.desktop",
                   "[Desktop Entry]\nMimeType=inode/directory;\nActions=a\n"
                   "[Desktop Action a]\nName=フォルダを共有\nExec=true\n");
  fs::create_directories(work() / "shared");
  EXPECT_EQ(engine_.state(path_to_utf8(work() / "shared"), "フォルダを共有", 20), "ENABLED");
  EXPECT_EQ(engine_.state(memo, "フォルダを共有", 20), "NOTFOUND");
}

TEST_F(DesktopMenu, RunsTheEntryWithEveryItemAsOneArgument) {
  const std::vector<std::string> names = {
      "memo.txt", "a; touch pwned", "$(id)",      "`id`",        "it's \"quoted\"", " blanks  ",
      "-rf",      "%F and %f",      "日本語.txt", "back\\slash",
  };
  // The program runs in the first item's folder and that folder heads the record. Links are
  // resolved here because a process sees its working folder without them.
  const std::string folder = path_to_utf8(fs::canonical(work()));
  std::vector<std::string> all;
  for (const std::string& name : names) {
    const std::string path = file(name);
    all.push_back(path);
    // Clears the record before each run, so the comparison below sees that run alone.
    desk_.forget_calls();
    EXPECT_EQ(engine_.invoke({path}, UNLOCK, 20), "OK InfoCage FileShell > 解除(&U)") << name;
    EXPECT_EQ(desk_.calls(1), (std::vector<testing::RecorderDesktop::Lines>{{folder, path}}))
        << name;
  }
  desk_.forget_calls();
  // "*解除" finds the entry without naming its submenu. Since the Exec line uses %F, all ten items
  // arrive in one run: the folder first, then the paths in the order given.
  EXPECT_EQ(engine_.invoke(all, "*解除", 20), "OK InfoCage FileShell > 解除(&U)");
  std::vector<std::string> expected = {folder};
  expected.insert(expected.end(), all.begin(), all.end());
  EXPECT_EQ(desk_.calls(1), (std::vector<testing::RecorderDesktop::Lines>{expected}));
  // A shell reading the name "a; touch pwned" as a command would have left this file in the items'
  // folder or in the test's own.
  EXPECT_FALSE(fs::exists(work() / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(DesktopMenu, AnswersAFailureForAMissingPathOrAProgramThatDoesNotStart) {
  const std::string memo = file("memo.txt");
  const std::string missing = path_to_utf8(work() / "gone.txt");
  try {
    engine_.items({missing}, 20);
    ADD_FAILURE() << "a menu for a missing item";
  } catch (const ShellMenuError& e) {
    // The code stands in the message for a single item; with two items, as below, the path is
    // named without it.
    EXPECT_EQ(std::string(e.what()), "メニュー: パスを解釈できません hr=0x80070002: " + missing);
  }
  try {
    engine_.invoke({memo, missing}, UNLOCK, 20);
    ADD_FAILURE() << "a command for a missing item";
  } catch (const ShellMenuError& e) {
    EXPECT_EQ(std::string(e.what()), "メニュー: パスを解釈できません: " + missing);
  }
  // state gives the failure back as text, where items and invoke throw, and without the "メニュー: "
  // in front.
  EXPECT_EQ(engine_.state(missing, UNLOCK, 20),
            "ERROR パスを解釈できません hr=0x80070002: " + missing);

  write_definition("kio/servicemenus/broken.desktop",
                   "[Desktop Entry]\nMimeType=all/all;\nActions=a\n[Desktop Action a]\n"
                   "Name=壊れた\nExec=" +
                       path_to_utf8(root() / "no-such-program") + " %F\n");
  // A program that does not start is an ERROR answer and not an exception; it carries a code and
  // the entry's name in place of the text from start_exec.
  EXPECT_EQ(engine_.invoke({memo}, "壊れた", 20), "ERROR hr=0x80004005 壊れた");
}

}  // namespace
}  // namespace zelmo
