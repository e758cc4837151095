/*
 * Drives the engine against a fake provider that records what it is asked to do, so the tests can
 * check both the answers and the build, fill, invoke and close events behind them. Most tests
 * share one sample menu, whose positions and command offsets differ on purpose-built entries, and
 * read the events through a snapshot of the log. The hung-command test holds the fake's invoke,
 * lets callers time out and then releases it, waiting on the log because nobody receives those
 * late answers.
 */
#include "shell/shell_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "shell/fake_menu_provider_test.h"

namespace zelmo {
namespace {

using testing::entry;
using testing::FakeLog;
using testing::separator;
using testing::submenu;

constexpr std::int32_t E_FAIL_CODE = static_cast<std::int32_t>(0x80004005u);

// A menu like Explorer's: separators, an entry without text, two submenus,
// grey entries and a command that reports a failure.
std::vector<testing::FakeNode> explorer_like() {
  // Walked, this gives positions 0 to 7: 開く, 送る, デスクトップ, メール, InfoCage FileShell, 暗号化, 解除, プロパティ.
  // The tests expect the offset run to be the id minus 1, so 解除 is position 6 but offset 5. The
  // blank entry has id 4 yet no position, and the states 1 and 2 both have to read as disabled.
  return {
      entry("開く(&O)", 1),
      separator(),
      submenu("送る(&N)", {entry("デスクトップ", 2), entry("メール", 3, 1)}),
      entry("", 4),
      submenu("InfoCage FileShell", {entry("暗号化(&E)", 5, 2), entry("解除(&U)", 6)}),
      entry("プロパティ(&R)", 7, 0, E_FAIL_CODE),
  };
}

// Joins kind and path into one text, such as "P 送る(&N)", so that a failed comparison prints the
// whole list legibly.
std::vector<std::string> listed(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const MenuEntry& e : entries) out.push_back(std::string(1, e.kind) + " " + e.path);
  return out;
}

std::vector<std::string> starting_with(const std::vector<std::string>& events,
                                       const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& e : events)
    if (e.rfind(head, 0) == 0) out.push_back(e);
  return out;
}

// Waits (generously, for a loaded machine) until the log has `count` events
// starting with `head`.
bool wait_for_events(FakeLog& log, const std::string& head, size_t count) {
  // The predicate runs with the log's lock held and is tested before the first wait, so events
  // that arrived earlier count as well.
  std::unique_lock guard(log.lock);
  return log.changed.wait_for(guard, std::chrono::seconds(60), [&] {
    return static_cast<size_t>(
               std::count_if(log.events.begin(), log.events.end(),
                             [&](const std::string& e) { return e.rfind(head, 0) == 0; })) >= count;
  });
}

TEST(ShellMenu, ItemsWalkDepthFirstWithoutSeparatorsOrBlankEntries) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like()));
  EXPECT_EQ(listed(engine.items({"C:/a.txt"})),
            (std::vector<std::string>{"E 開く(&O)", "P 送る(&N)", "E 送る(&N) > デスクトップ",
                                      "D 送る(&N) > メール", "P InfoCage FileShell",
                                      "D InfoCage FileShell > 暗号化(&E)",
                                      "E InfoCage FileShell > 解除(&U)", "E プロパティ(&R)"}));
  // Each submenu is filled by its handler before it is read, and the menu
  // of a listing is closed at once.
  EXPECT_EQ(log->snapshot(), (std::vector<std::string>{"build 1 1", "fill 送る(&N)",
                                                       "fill InfoCage FileShell", "close 1"}));
}

TEST(ShellMenu, SubmenusAreReadAsTheyAreWithoutAFillingHandler) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like(), false));
  // The empty path is dropped before the build, hence the 2 in "build 1 2" for three given paths;
  // the count of 8 entries must not depend on the filling step.
  EXPECT_EQ(engine.items({"a", "", "b"}).size(), 8u);
  EXPECT_EQ(log->snapshot(), (std::vector<std::string>{"build 1 2", "close 1"}));
}

TEST(ShellMenu, StateNamesTheFirstMatchingCommand) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like()));
  const struct {
    const char* path;
    const char* want;
    const char* answer;
  } cases[] = {
      {"a.txt", "InfoCage FileShell > 解除", "ENABLED"},
      {"a.txt", "infocage fileshell>暗号化", "DISABLED"},
      {"a.txt", "*メール", "DISABLED"},
      {"a.txt", "送る", "NOTFOUND"},  // parents are never matched by name
      {"a.txt", "2", "NOTFOUND"},     // digits are a name here, not a position
      {"a.txt", "*", "ENABLED"},
      {"", "開く", "ERROR ファイルが指定されていません"},
      {"missing.txt", "開く", "ERROR パスを解釈できません hr=0x80070002: missing.txt"},
  };
  // "*" answers ENABLED because the first entry that is not a parent, 開く, is enabled. The two
  // ERROR cases show that a failed build comes back as an answer instead of an exception, with a
  // space before "hr=" where the exception text has a tab.
  for (const auto& c : cases) EXPECT_EQ(engine.state(c.path, c.want), c.answer) << c.want;
  const std::vector<std::string> events = log->snapshot();
  // Compared as counts, so a menu left open by any of the cases above would show, whichever case
  // it was.
  EXPECT_EQ(starting_with(events, "build").size(), starting_with(events, "close").size());
  EXPECT_TRUE(starting_with(events, "invoke").empty());
}

TEST(ShellMenu, InvokeRunsTheEntryByNameOrPosition) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like()));
  const struct {
    const char* want;
    const char* answer;
    const char* ran;  // the offset run, or "" for none
  } cases[] = {
      {"InfoCage FileShell > 解除", "OK InfoCage FileShell > 解除(&U)", "invoke 5"},
      {"2", "OK 送る(&N) > デスクトップ", "invoke 1"},
      {" 2 ", "OK 送る(&N) > デスクトップ", "invoke 1"},
      {"0", "OK 開く(&O)", "invoke 0"},
      {"1", "PARENT", ""},
      {"3", "DISABLED 送る(&N) > メール", ""},
      {"99", "NOTFOUND", ""},
      {"99999999999999999999999", "NOTFOUND", ""},
      {"送る", "NOTFOUND", ""},
      {"*暗号化", "DISABLED InfoCage FileShell > 暗号化(&E)", ""},
      {"プロパティ", "ERROR hr=0x80004005 プロパティ(&R)", "invoke 6"},
  };
  for (const auto& c : cases) {
    // The log grows over all cases, so each one is judged by the difference: exactly one more
    // invoke event for a command that ran, none for a refusal.
    const size_t before = starting_with(log->snapshot(), "invoke").size();
    EXPECT_EQ(engine.invoke({"a.txt", "b.txt"}, c.want), c.answer) << c.want;
    const std::vector<std::string> ran = starting_with(log->snapshot(), "invoke");
    if (*c.ran == '\0') {
      EXPECT_EQ(ran.size(), before) << c.want;
    } else {
      ASSERT_EQ(ran.size(), before + 1) << c.want;
      EXPECT_EQ(ran.back(), c.ran) << c.want;
    }
  }
}

TEST(ShellMenu, ACommandThatRaisesClosesItsMenu) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(
      testing::fake_provider(log, {entry("開く(&O)", 1), entry("壊れた", 2, 0, testing::RAISES)}));
  // The exception has to cross from the worker's thread to this caller, unlike a failure code,
  // which comes back as an "ERROR hr=" answer.
  EXPECT_THROW(engine.invoke({"a.txt"}, "壊れた"), ShellMenuError);
  const std::vector<std::string> events = log->snapshot();
  EXPECT_EQ(starting_with(events, "invoke"), std::vector<std::string>{"invoke 1"});
  // The menu is closed at once here instead of joining the kept ones, which would have produced no
  // close event yet.
  EXPECT_EQ(starting_with(events, "close"), std::vector<std::string>{"close 1"});
  // The worker goes on serving.
  EXPECT_EQ(engine.invoke({"a.txt"}, "開く"), "OK 開く(&O)");
}

TEST(ShellMenu, BuildFailuresReachTheCallerWithTheWorkersText) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like()));
  // Turns the outcome of a call into text; "none" stands for a call that raised nothing, so a
  // missing failure breaks the comparison too.
  const auto failure = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const ShellMenuTimeout&) {
      return "timeout";
    } catch (const ShellMenuError& e) {
      return e.what();
    }
    return "none";
  };
  EXPECT_EQ(failure([&] { engine.items({}); }), "メニュー: ファイルが指定されていません");
  // Paths that are all empty count as no paths, since the check comes after the empty ones are
  // dropped.
  EXPECT_EQ(failure([&] { engine.items({"", ""}); }), "メニュー: ファイルが指定されていません");
  EXPECT_EQ(failure([&] { engine.invoke({}, "開く"); }), "メニュー: ファイルが指定されていません");
  EXPECT_EQ(failure([&] {
              engine.invoke({"a", "missing b"}, "開く");
            }),
            "メニュー: パスを解釈できません\thr=0x80070002: missing b");

  // Here making the provider fails, before there is any menu to build.
  ShellMenuEngine broken([]() -> std::unique_ptr<MenuProvider> {
    throw std::runtime_error("デスクトップに接続できません");
  });
  EXPECT_EQ(failure([&] { broken.items({"a"}); }), "メニュー: デスクトップに接続できません");
  // Only the catch inside the job of state() makes an "ERROR " text, so the factory's failure has
  // to surface within the job for this answer to appear.
  EXPECT_EQ(broken.state("a", "開く"), "ERROR デスクトップに接続できません");
}

TEST(ShellMenu, KeepsTheLastEightCommandMenusAndClosesTheOldestFirst) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like()));
  // Menus 1 to 8 fit the limit; the ninth run closes menu 1 and the tenth closes menu 2.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(engine.invoke({"a"}, "開く"), "OK 開く(&O)");
  EXPECT_EQ(starting_with(log->snapshot(), "close"),
            (std::vector<std::string>{"close 1", "close 2"}));
  // A command that answers a failure keeps its menu all the same.
  ASSERT_EQ(engine.invoke({"a"}, "プロパティ"), "ERROR hr=0x80004005 プロパティ(&R)");
  // This eleventh menu pushes out menu 3, which shows that the failed command's menu was kept.
  EXPECT_EQ(starting_with(log->snapshot(), "close").back(), "close 3");
}

TEST(ShellMenu, AHungCommandTimesOutWithoutHoldingUpListingsAndLaterCommandsWaitInOrder) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like()));
  // Set before the first call makes a worker, so no command can slip through ahead of it.
  log->hold_invoke = true;
  try {
    engine.invoke({"a"}, "開く", 0.2);
    FAIL() << "the hung command answered";
  } catch (const ShellMenuTimeout& e) {
    // The limit of 0.2 seconds is cut to whole seconds in the text, giving 0.
    EXPECT_STREQ(e.what(), "0 秒たっても終わりませんでした");
  }
  // Listings and state checks run on the other worker, so they answer while the command is still
  // held.
  EXPECT_EQ(engine.items({"a"}).size(), 8u);
  EXPECT_EQ(engine.state("a", "*解除"), "ENABLED");

  // Queued behind the hung one, in order; their callers give up too.
  EXPECT_THROW(engine.invoke({"a"}, "2", 0.1), ShellMenuTimeout);
  EXPECT_THROW(engine.invoke({"a"}, "プロパティ", 0.1), ShellMenuTimeout);
  log->release();
  // The callers have gone, so the log is the only sign that the abandoned jobs still ran.
  ASSERT_TRUE(wait_for_events(*log, "invoke", 3));
  // Offset 0 is 開く, 1 is デスクトップ (position 2) and 6 is プロパティ: the order in which they were queued.
  EXPECT_EQ(starting_with(log->snapshot(), "invoke"),
            (std::vector<std::string>{"invoke 0", "invoke 1", "invoke 6"}));
  EXPECT_EQ(engine.invoke({"a"}, "開く"), "OK 開く(&O)");
}

TEST(ShellMenu, TimeOutTextsCountWholeSeconds) {
  EXPECT_EQ(timeout_text(600), "600 秒たっても終わりませんでした");
  // The fraction is dropped, not rounded: 60.9 gives 60.
  EXPECT_EQ(timeout_text(60.9), "60 秒たっても終わりませんでした");
}

TEST(ShellMenu, CallersOnManyThreadsShareOneWorkerOfEachKind) {
  auto log = std::make_shared<FakeLog>();
  ShellMenuEngine engine(testing::fake_provider(log, explorer_like()));
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(
        std::async(std::launch::async, [&engine] { return engine.state("a", "*解除"); }));
  for (auto& a : answers) EXPECT_EQ(a.get(), "ENABLED");
  // Read after every get() has returned; one menu was built for each of the 8 calls.
  EXPECT_EQ(log->menus_made, 8);
}

}  // namespace
}  // namespace zelmo
