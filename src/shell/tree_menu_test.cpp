/*
 * Checks the in-memory menu directly, without an engine or a worker thread: it builds small trees,
 * reads them through walk() or the menu interface, and runs commands by offset. A fixture collects
 * the log lines and the names of the commands that ran, so each test can tell a refused command
 * from a started one.
 */
#include "shell/tree_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/menu_walk.h"

namespace zelmo {
namespace {

struct Built {
  std::vector<std::string> log;
  std::vector<std::string> ran;
  // Captures this, so a Built must stay where it was made; copying or moving it would leave the
  // menu logging to the old object.
  TreeMenu menu{[this](std::string_view line) { log.emplace_back(line); }};

  // Makes a command that notes its name and then answers `problem`; the empty default means it
  // started.
  TreeMenu::Run runs(std::string name, std::string problem = "") {
    return [this, name, problem] {
      ran.push_back(name);
      return problem;
    };
  }
};

std::vector<std::string> listed(TreeMenu& menu) {
  std::vector<std::string> out;
  for (const MenuEntry& e : walk(menu)) out.push_back(std::string(1, e.kind) + " " + e.path);
  return out;
}

TEST(TreeMenu, WalksAsTheShellMenuWould) {
  Built b;
  TreeMenu::Node& top = b.menu.root();
  TreeMenu::Node& sub = b.menu.add_submenu(top, "InfoCage FileShell");
  b.menu.add_command(sub, "暗号化(&E)", b.runs("enc"));
  b.menu.add_separator(sub);
  b.menu.add_command(sub, "解除(&U)", b.runs("dec"), true);
  b.menu.add_separator(top);
  b.menu.add_command(top, "", b.runs("nameless"));
  b.menu.add_command(top, "送る", b.runs("send"));
  // Added last and dropped at once, as drop_if_empty() only removes the parent's last child.
  TreeMenu::Node& empty = b.menu.add_submenu(top, "空");
  b.menu.drop_if_empty(top, empty);

  EXPECT_FALSE(b.menu.fills_submenus());
  EXPECT_EQ(listed(b.menu),
            (std::vector<std::string>{"P InfoCage FileShell", "E InfoCage FileShell > 暗号化(&E)",
                                      "D InfoCage FileShell > 解除(&U)", "E 送る"}));
  const std::vector<MenuEntry> entries = walk(b.menu);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].id, 0u);
  // Ids count commands from the first, so the engine's offsets find them.
  EXPECT_EQ(entries[1].id, MENU_ID_FIRST);
  // The nameless command is left out of the walk but still takes an id: enc 0, dec 1, nameless 2,
  // send 3.
  EXPECT_EQ(entries[3].id, MENU_ID_FIRST + 3);
  EXPECT_EQ(b.menu.invoke(entries[3].id - MENU_ID_FIRST), 0);
  EXPECT_EQ(b.ran, std::vector<std::string>{"send"});
  EXPECT_TRUE(b.log.empty());
}

TEST(TreeMenu, AnswersAFailureAndLogsWhyWhenACommandDoesNotStart) {
  struct Case {
    std::string what;
    std::uint32_t offset;
    std::string log_start;
  };
  const std::vector<Case> cases = {
      {"start fails", 0, "[shell] 開く を起動できません: no such program"},
      {"grey command", 1, "[shell] 灰色: "},
      {"past the last command", 7, "[shell] "},
  };
  for (const Case& c : cases) {
    // A fresh menu and log for each case, so that exactly one line can be expected.
    Built b;
    b.menu.add_command(b.menu.root(), "開く", b.runs("open", "no such program"));
    b.menu.add_command(b.menu.root(), "灰色", b.runs("grey"), true);
    EXPECT_EQ(b.menu.invoke(c.offset), static_cast<std::int32_t>(0x80004005u)) << c.what;
    ASSERT_EQ(b.log.size(), 1u) << c.what;
    EXPECT_EQ(b.log[0].rfind(c.log_start, 0), 0u) << c.what << ": " << b.log[0];
    EXPECT_EQ(hresult_text(b.menu.invoke(c.offset)), "0x80004005");
  }
}

TEST(TreeMenu, RefusesMenusItDidNotGiveOutAndEverythingOnceClosed) {
  Built b;
  TreeMenu::Node& sub = b.menu.add_submenu(b.menu.root(), "下");
  b.menu.add_command(sub, "実行", b.runs("run"));
  const MenuRef sub_ref = b.menu.item(b.menu.top(), 0).submenu;
  ASSERT_NE(sub_ref, 0u);
  EXPECT_EQ(b.menu.count(sub_ref), 1);
  EXPECT_EQ(b.menu.count(0), -1);
  // One past a valid reference is no known node, so it has to be refused by lookup alone.
  EXPECT_EQ(b.menu.count(sub_ref + 1), -1);
  // The submenu has one entry, so position 1 is the first one out of range.
  EXPECT_FALSE(b.menu.item(sub_ref, 1).ok);
  EXPECT_FALSE(b.menu.item(sub_ref, -1).ok);

  b.menu.close();
  b.menu.close();
  EXPECT_EQ(b.menu.top(), 0u);
  // The node behind sub_ref is gone by now; the call works because the reference is only looked
  // up.
  EXPECT_EQ(b.menu.count(sub_ref), -1);
  EXPECT_NE(b.menu.invoke(0), 0);
  EXPECT_TRUE(b.ran.empty());
}

}  // namespace
}  // namespace zelmo
