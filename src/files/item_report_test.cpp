// What the user and the log are told after a delete that did not do all it
// was asked: the message stays whole when it says everything, and otherwise
// the names on both sides follow it.
#include "files/item_report.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

const ReportWords WORDS = {"ごみ箱へ送った項目：", "送れなかった項目：", "をごみ箱へ",
                           "は送れませんでした"};
const std::string NO_TRASH = "ごみ箱へ送れませんでした（この場所にはごみ箱がありません）";

TEST(ItemReport, AnswersNamesBothWaysOnlyWhenTheMessageAloneWouldNotTell) {
  struct Case {
    const char* what;
    ItemsOutcome outcome;
    std::string answer;
  };
  // Each case gives the done paths, the failed ones with reasons, the message and the expected
  // answer. In "part-way" the single failure counts as alike, so b is named without its reason,
  // yet the lists appear because something was done. In "one missing item holds back the others"
  // nothing was done, but an empty reason differs from a given one, so the failed list still
  // follows.
  const std::vector<Case> cases = {
      {"all done", {{"/t/a", "/t/b"}, {}, ""}, ""},
      {"one item", {{}, {{"/t/a", "この場所にはごみ箱がありません"}}, NO_TRASH}, NO_TRASH},
      {"every item for the same reason",
       {{},
        {{"/t/a", "この場所にはごみ箱がありません"}, {"/t/b", "この場所にはごみ箱がありません"}},
        NO_TRASH},
       NO_TRASH},
      {"part-way",
       {{"/t/a", "/t/c"}, {{"/t/b", "この場所にはごみ箱がありません"}}, NO_TRASH},
       NO_TRASH + "\nごみ箱へ送った項目：a、c\n送れなかった項目：b"},
      {"one missing item holds back the others",
       {{},
        {{"/t/a.txt", ""}, {"/t/gone.txt", "項目が見つかりません"}},
        "ごみ箱へ送れませんでした（項目が見つかりません）"},
       "ごみ箱へ送れませんでした（項目が見つかりません）\n送れなかった項目：a.txt、gone."
       "txt（項目が見つかりません）"},
      {"different reasons",
       {{"/t/a"},
        {{"/t/b", "アクセスが拒否されました"}, {"/t/c", "Read-only file system"}},
        "ごみ箱へ送れませんでした（アクセスが拒否されました）"},
       "ごみ箱へ送れませんでした（アクセスが拒否されました）\nごみ箱へ送った項目：a\n"
       "送れなかった項目：b（アクセスが拒否されました）、c（Read-only file system）"},
  };
  for (const Case& c : cases) EXPECT_EQ(report_answer(c.outcome, WORDS), c.answer) << c.what;
}

TEST(ItemReport, ALongListShowsItsFirstNamesAndHowManyMore) {
  ItemsOutcome outcome;
  // 25 names are over the limit of 20, so 19 are shown and 25 - 19 = 6 are counted as the rest.
  for (int i = 1; i <= 25; ++i) outcome.done.push_back("/t/f" + std::to_string(i));
  outcome.failed.push_back({"/t/x", "この場所にはごみ箱がありません"});
  outcome.message = NO_TRASH;
  const std::string answer = report_answer(outcome, WORDS);
  // The colon in the searched text proves that no separator stands before the first name.
  EXPECT_NE(answer.find("：f1、f2、"), std::string::npos) << answer;
  EXPECT_NE(answer.find("、f19、ほか 6 件\n"), std::string::npos) << answer;
  // f20 is the first name past the cut.
  EXPECT_EQ(answer.find("f20"), std::string::npos) << answer;
}

TEST(ItemReport, TheLogNamesEveryItemByItsFullPathWithItsReason) {
  // The item without a reason must appear as its bare path, with no empty brackets.
  const ItemsOutcome partial = {
      {"/t/a"}, {{"/t/b", "この場所にはごみ箱がありません"}, {"/t/c", ""}}, NO_TRASH};
  EXPECT_EQ(
      report_log(partial, WORDS),
      "1件をごみ箱へ: /t/a ／ 2件は送れませんでした: /t/b（この場所にはごみ箱がありません）、/t/c");
  // With nothing done, the count 0 is still written, but no colon or path follows it.
  const ItemsOutcome none = {{}, {{"/t/a", "R"}}, "M"};
  EXPECT_EQ(report_log(none, WORDS), "0件をごみ箱へ ／ 1件は送れませんでした: /t/a（R）");
}

}  // namespace
}  // namespace zelmo
