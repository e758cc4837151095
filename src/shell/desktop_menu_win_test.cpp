// The Windows shell's context menus through the engine and its apartment
// threads: a real file's menu, the messages for paths the shell cannot read,
// several items at once, and one harmless command run by name and position.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "shell/menu_names.h"
#include "shell/shell_menu.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

// Generous: a loaded machine and Wine's first start are slow.
constexpr double WAIT = 60;

class ShellMenuWinTest : public ::testing::Test {
 protected:
  ShellMenuWinTest() {
    testing::write_bytes(dir / "memo.txt", "memo");
    testing::write_bytes(dir / "資料.txt", "資料");
  }

  std::string path(const char* name) const { return path_to_utf8(dir / name); }

  // The engine's failure as the caller sees it, for the menu's message.
  static std::string failure(const std::string& message) {
    return failure_text(ShellMenuError(message));
  }

  // The message of the failure that `items` ends with.
  std::string items_failure(const std::vector<std::string>& paths) {
    try {
      engine.items(paths, WAIT);
    } catch (const ShellMenuError& e) {
      return e.what();
    }
    return "(no failure)";
  }

  testing::TempDir dir;
  const std::string memo = path("memo.txt");
  const std::string japanese = path("資料.txt");
  const std::string missing = path("missing.txt");
  ShellMenuEngine engine{make_desktop_menu_provider};
};

// "0x" and eight upper-case hexadecimal digits at `at`.
bool hresult_at(const std::string& text, std::size_t at) {
  if (text.compare(at, 2, "0x") != 0 || text.size() < at + 10) return false;
  for (std::size_t i = at + 2; i < at + 10; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

TEST_F(ShellMenuWinTest, AFilesMenuListsTheShellsEntries) {
  const std::vector<MenuEntry> entries = engine.items({memo}, WAIT);
  ASSERT_FALSE(entries.empty());
  for (const MenuEntry& e : entries) {
    SCOPED_TRACE(e.path);
    EXPECT_FALSE(e.path.empty());
    if (e.kind == 'P') {
      EXPECT_EQ(e.id, 0u);
    } else {
      EXPECT_TRUE(e.kind == 'E' || e.kind == 'D');
      EXPECT_GE(e.id, MENU_ID_FIRST);
      EXPECT_LE(e.id, MENU_ID_LAST);
    }
  }
  // The same kind of file in the same folder gets the same handlers; a name
  // outside ASCII must reach the shell intact.
  const std::vector<MenuEntry> other = engine.items({japanese}, WAIT);
  ASSERT_EQ(other.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(other[i].kind, entries[i].kind);
    EXPECT_EQ(other[i].path, entries[i].path);
  }
}

TEST_F(ShellMenuWinTest, StateTellsEachEntryOfTheMenu) {
  const std::vector<MenuEntry> entries = engine.items({memo}, WAIT);
  ASSERT_FALSE(entries.empty());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& e = entries[i];
    // Only the first entry of a name answers for it.
    if (e.kind == 'P' || first_match(entries, e.path, false) != static_cast<long long>(i)) continue;
    SCOPED_TRACE(e.path);
    EXPECT_EQ(engine.state(memo, e.path, WAIT), e.kind == 'E' ? "ENABLED" : "DISABLED");
  }
  EXPECT_EQ(engine.state(memo, "ない項目 > どこにも", WAIT), "NOTFOUND");
}

TEST_F(ShellMenuWinTest, OnePathTheShellCannotReadNamesItsResultAndThePath) {
  const std::string message = items_failure({missing});
  const std::string head = failure("パスを解釈できません hr=");
  const std::string tail = ": " + missing;
  ASSERT_TRUE(message.starts_with(head)) << message;
  EXPECT_TRUE(hresult_at(message, head.size())) << message;
  EXPECT_EQ(message.size(), head.size() + 10 + tail.size()) << message;
  EXPECT_TRUE(message.ends_with(tail)) << message;

  // state answers with the message itself instead of failing.
  const std::string answer = engine.state(missing, "*", WAIT);
  EXPECT_TRUE(answer.starts_with("ERROR パスを解釈できません hr=0x")) << answer;
  EXPECT_TRUE(answer.ends_with(tail)) << answer;
}

TEST_F(ShellMenuWinTest, AmongSeveralPathsTheFirstUnreadableOneIsNamed) {
  const std::string other_missing = path("gone.txt");
  const struct {
    std::vector<std::string> paths;
    std::string named;
  } cases[] = {
      {{memo, missing}, missing},
      {{missing, memo}, missing},
      {{memo, other_missing, missing}, other_missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    EXPECT_EQ(items_failure(c.paths), failure("パスを解釈できません: " + c.named));
  }
}

TEST_F(ShellMenuWinTest, SeveralItemsOfOneFolderGetOneMenu) {
  if (testing::under_wine()) {
    // Wine's shell item arrays have no menu handler; Windows gives the menu
    // of the whole selection.
    const std::string message = items_failure({memo, japanese});
    const std::string head = failure("右クリックメニューを取得できません hr=");
    ASSERT_TRUE(message.starts_with(head)) << message;
    EXPECT_TRUE(hresult_at(message, head.size())) << message;
    EXPECT_EQ(message.size(), head.size() + 10) << message;
    return;
  }
  EXPECT_FALSE(engine.items({memo, japanese}, WAIT).empty());
}

// Copying only puts the file on the clipboard: the one entry of every
// shell's file menu that opens no window and changes no file.
TEST_F(ShellMenuWinTest, TheCopyEntryRunsByNameAndByPosition) {
  const std::vector<MenuEntry> entries = engine.items({memo}, WAIT);
  std::size_t copy = entries.size();
  for (std::size_t i = 0; i < entries.size() && copy == entries.size(); ++i)
    if (entries[i].kind == 'E' &&
        (norm(entries[i].path) == "copy" || norm(entries[i].path) == "コピー(c)"))
      copy = i;
  if (copy == entries.size()) GTEST_SKIP() << "this shell's menu has no copy entry";
  const std::string& name = entries[copy].path;
  EXPECT_EQ(engine.invoke({memo}, name, WAIT), "OK " + name);
  EXPECT_EQ(engine.invoke({memo}, " " + std::to_string(copy) + " ", WAIT), "OK " + name);
}

// Closing gives back the menu and both interfaces once; the shell's file
// menus support filling submenus on request.
TEST_F(ShellMenuWinTest, AMenuHoldsItsSecondInterfaceUntilClosedOnce) {
  std::thread([&] {
    std::unique_ptr<MenuProvider> provider = make_desktop_menu_provider();
    provider->enter_thread();
    std::unique_ptr<BuiltMenu> menu = provider->build({memo});
    EXPECT_TRUE(menu->fills_submenus());
    EXPECT_GT(menu->count(menu->top()), 0);
    menu->close();
    EXPECT_EQ(menu->top(), MenuRef{0});
    EXPECT_FALSE(menu->fills_submenus());
    menu->close();
  }).join();
}

}  // namespace
}  // namespace zelmo
