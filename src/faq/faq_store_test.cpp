// The FAQ store on a real SQLite file in a temporary program folder: listing,
// saving, deleting, moving, seeding once, a table name that is not plain,
// and writers on several threads at once.
#include "faq/faq_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

// The shipped seed's name, spelled so that Windows takes it as UTF-8.
const fs::path SEED = path_from_utf8("初期FAQ.md");

// The program folder is a fresh temporary folder for each test, so the default database,
// here_/faq.db, starts out missing and no test sees another's entries. The settings themselves are
// shared by the whole process, which is why they are reset both before and after a test.
class FaqStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty text leaves a setting as it was, so without this reset a table name or seed path
    // from an earlier test would carry over into this one.
    faq::reset_settings();
    faq::SetupArgs args;
    args.app = "ゼルモ";
    args.here = path_to_utf8(here_.path());
    args.bundle = path_to_utf8(here_ / "_internal");
    // The function holds `this`, so it must not stay in the settings once the fixture is gone;
    // TearDown resets them while log_ still exists.
    args.log = [this](std::string_view line) { log_ += std::string(line) + "\n"; };
    faq::setup(args);
  }
  void TearDown() override { faq::reset_settings(); }

  static json add(const std::string& q, const std::string& a = "", const std::string& c = "") {
    return faq::save({{"question", q}, {"answer", a}, {"category", c}});
  }
  static std::vector<std::string> questions(const json& list) {
    std::vector<std::string> out;
    for (const json& item : list["items"]) out.push_back(item["question"]);
    return out;
  }
  static std::vector<std::int64_t> sorts() {
    std::vector<std::int64_t> out;
    // The list needs a name of its own: ["items"] is a reference into it, and before C++23 a loop
    // straight over faq::list_items()["items"] would walk a destroyed temporary.
    const json list = faq::list_items();
    for (const json& item : list["items"]) out.push_back(item["sort"]);
    return out;
  }
  // Gives the first entry in list order when a question occurs twice. A missing question marks the
  // test as failed but lets it run on with id 0.
  std::int64_t id_of(const std::string& question) {
    const json list = faq::list_items();
    for (const json& item : list["items"])
      if (item["question"] == question) return item["id"];
    ADD_FAILURE() << question;
    return 0;
  }

  TempDir here_;
  std::string log_;
};

TEST_F(FaqStore, NewDatabaseIsEmptyAndTheFirstEntryComesFirst) {
  const json empty = faq::list_items();
  EXPECT_EQ(empty["items"], json::array());
  EXPECT_EQ(empty["categories"], json::array());
  EXPECT_EQ(empty["total"], 0);
  EXPECT_EQ(empty["hit"], 0);
  EXPECT_EQ(empty["app"], "ゼルモ");
  EXPECT_EQ(empty["image_base"], path_to_utf8(here_.path()));
  // A mere listing creates the file. The test of the switched-off seed relies on setup alone not
  // doing so.
  EXPECT_TRUE(fs::is_regular_file(here_ / "faq.db"));

  const json saved = add("  使い方は？ ", " 答え ", " 基本 ");
  EXPECT_EQ(saved["ok"], true);
  EXPECT_EQ(saved["message"], "登録しました");
  const json item = faq::list_items()["items"][0];
  EXPECT_EQ(item["id"], saved["id"]);
  EXPECT_EQ(item["question"], "使い方は？");
  EXPECT_EQ(item["answer"], "答え");
  EXPECT_EQ(item["category"], "基本");
  EXPECT_EQ(item["sort"], 1);
  // Both times are equal because a new entry gets one time for both fields. The form is 10
  // characters of date, a T at index 10 and 8 of time, 19 in all.
  EXPECT_EQ(item["created_at"], item["updated_at"]);
  EXPECT_EQ(item["created_at"].get<std::string>().size(), 19u);
  EXPECT_EQ(item["created_at"].get<std::string>()[10], 'T');
  EXPECT_NE(log_.find("[faq] 登録しました: 使い方は？"), std::string::npos) << log_;
}

TEST_F(FaqStore, FilterByTextAndCategoryWhileTheTotalsDescribeTheWholeTable) {
  add("Abc の設定", "", "設定");
  add("別の質問", "答えに aBc", "");
  add("三つ目", "", "ABC 分類");
  add("関係なし", "", "設定");
  struct Case {
    const char* q;
    const char* category;
    std::vector<std::string> found;
  };
  // "ab" is found whatever its case, in the question (Abc), the answer (aBc) or the category
  // (ABC). A category given as well must also match: " ab " with 設定 drops 関係なし, which has the
  // category but not the text. "%" finds all four although none contains that character.
  const Case cases[] = {
      {"ab", "", {"Abc の設定", "別の質問", "三つ目"}},
      {" ab ", "設定", {"Abc の設定"}},
      {"", "設定", {"Abc の設定", "関係なし"}},
      {"%", "", {"Abc の設定", "別の質問", "三つ目", "関係なし"}},  // LIKE's own wildcard
      {"ない", "", {}},
  };
  for (const Case& c : cases) {
    const json list = faq::list_items(c.q, c.category);
    EXPECT_EQ(questions(list), c.found) << c.q << " / " << c.category;
    // Only hit follows the filter. The categories leave out the empty one of 別の質問, name 設定 once
    // for its two entries, and are sorted rather than in order of entry.
    EXPECT_EQ(list["hit"], c.found.size());
    EXPECT_EQ(list["total"], 4);
    EXPECT_EQ(list["categories"], (json{"ABC 分類", "設定"}));
  }
}

TEST_F(FaqStore, SavingRefusesAnEmptyQuestionAndRewritesByIdWithoutChecking) {
  // U+3000 counts as white space, so this question is empty once trimmed. The refusal is an
  // ordinary answer with ok false, not an exception.
  EXPECT_EQ(add(" \u3000 "), (json{{"ok", false}, {"message", "質問を書いてください"}}));
  EXPECT_EQ(faq::list_items()["total"], 0);

  const std::int64_t id = add("古い質問", "古い答え")["id"];
  // The id goes in as text and comes back as a number, so callers may send either form.
  const json rewritten = faq::save({{"id", std::to_string(id)}, {"question", "新しい質問"}});
  EXPECT_EQ(rewritten, (json{{"ok", true}, {"id", id}, {"message", "書き換えました"}}));
  const json item = faq::list_items()["items"][0];
  EXPECT_EQ(item["question"], "新しい質問");
  // A field left out of the item is written as empty; the old answer is not kept.
  EXPECT_EQ(item["answer"], "");

  // An id of an entry that is gone: answered as rewritten, nothing changes.
  EXPECT_EQ(faq::save({{"id", id + 100}, {"question", "x"}})["message"], "書き換えました");
  EXPECT_EQ(faq::list_items()["total"], 1);
  // Ids that mean "new".
  for (const json& none : {json(nullptr), json(false), json(""), json(0)})
    EXPECT_EQ(faq::save({{"id", none}, {"question", "追加"}})["message"], "登録しました");
  // One rewritten entry that kept its place 1, plus four new ones for null, false, "" and 0. The
  // save under the missing id used up no place.
  EXPECT_EQ(sorts(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_THROW(faq::save({{"id", "abc"}, {"question", "x"}}), std::runtime_error);
}

TEST_F(FaqStore, DeletingCountsTheIdsGiven) {
  add("一");
  const std::int64_t two = add("二")["id"];
  EXPECT_EQ(faq::delete_items(json::array()),
            (json{{"ok", false}, {"message", "選ばれていません"}}));
  // The count is that of the ids given, not of the rows removed: the same id twice answers 2
  // although one entry goes.
  EXPECT_EQ(faq::delete_items({two, two}),
            (json{{"ok", true}, {"count", 2}, {"message", "2件を消しました"}}));
  EXPECT_EQ(questions(faq::list_items()), (std::vector<std::string>{"一"}));
  EXPECT_NE(log_.find("[faq] 削除: 2件"), std::string::npos) << log_;
  EXPECT_THROW(faq::delete_items({"x"}), std::runtime_error);
}

TEST_F(FaqStore, MovingSwapsNeighboursAndRenumbers) {
  for (const char* q : {"a", "b", "c", "d"}) add(q);
  // Gaps left by an earlier import disappear at the first move.
  faq::connect()->exec("UPDATE faq SET sort = sort * 10");
  struct Case {
    const char* who;
    json delta;
    bool ok;
    std::vector<std::string> order;
  };
  // Each case starts from the order the one before it left. The first entry cannot go up nor the
  // last down, and both answer false. 0 is not negative, so it moves down; -0.5 moves up. "2" is
  // read as a number but its size does not matter, while "up" is no number and changes nothing.
  const Case cases[] = {
      {"a", -1, false, {"a", "b", "c", "d"}}, {"d", 1, false, {"a", "b", "c", "d"}},
      {"a", 0, true, {"b", "a", "c", "d"}},   {"c", -0.5, true, {"b", "c", "a", "d"}},
      {"a", "2", true, {"b", "c", "d", "a"}}, {"b", "up", false, {"b", "c", "d", "a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faq::move(id_of(c.who), c.delta)["ok"], c.ok) << c.who << " " << c.delta;
    EXPECT_EQ(questions(faq::list_items()), c.order) << c.who << " " << c.delta;
  }
  // The places 10, 20, 30 and 40 set above have become 1 to 4.
  EXPECT_EQ(sorts(), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(faq::move(9999, 1)["ok"], false);
}

TEST_F(FaqStore, SeedGoesInOnceAndNeverComesBackAfterEmptying) {
  fs::create_directories(here_ / "_internal");
  write_bytes(here_ / "_internal" / SEED,
              "# FAQ\n\n## 一つ目\n分類: 基本\n\n答え ![図](images/a.png)\n\n## 二つ目\n\n答え2\n");
  // Nothing lies beside the program yet, so the search goes on to the resource folder.
  EXPECT_EQ(faq::seed_file(), here_ / "_internal" / SEED);
  EXPECT_EQ(faq::seed_if_new(), 2);
  const json list = faq::list_items();
  ASSERT_EQ(questions(list), (std::vector<std::string>{"一つ目", "二つ目"}));
  EXPECT_EQ(list["items"][0]["answer"], "答え ![図](images/a.png)");
  EXPECT_EQ(sorts(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_NE(log_.find("[faq] 初期FAQを取り込みました（2件）: "), std::string::npos) << log_;

  EXPECT_EQ(faq::seed_if_new(), 0);
  faq::delete_items({id_of("一つ目"), id_of("二つ目")});
  // The table is empty again, yet nothing is put in: what counts is the mark left by the first
  // seeding, not the number of entries.
  EXPECT_EQ(faq::seed_if_new(), 0);
  EXPECT_EQ(faq::list_items()["total"], 0);

  // A copy beside the program wins over the shipped one.
  write_bytes(here_.path() / SEED, "## 手元\n");
  EXPECT_EQ(faq::seed_file(), here_.path() / SEED);
}

TEST_F(FaqStore, SeedSwitchedOffOrUnreadableLeavesNoMark) {
  write_bytes(here_.path() / SEED, "## 質問\n");
  // Only the seed path is given; the database, program folder and log function of the fixture stay
  // in force.
  faq::SetupArgs off;
  off.seed_path = " なし ";
  faq::setup(off);
  EXPECT_EQ(faq::seed_file(), std::nullopt);
  EXPECT_EQ(faq::seed_if_new(), 0);
  EXPECT_FALSE(fs::exists(here_ / "faq.db")) << "the database is not even opened";

  // A seed that is a folder cannot be read: logged, nothing stays, tried again later.
  fs::create_directories(here_ / "folder.md");
  faq::SetupArgs folder;
  folder.seed_path = path_to_utf8(here_ / "folder.md");
  faq::setup(folder);
  EXPECT_EQ(faq::seed_file(), std::nullopt);
  // An insert that fails half-way through the seed: nothing of it stays and
  // no mark either, so the next start tries again.
  faq::SetupArgs real;
  real.seed_path = path_to_utf8(here_.path() / SEED);
  faq::setup(real);
  // The trigger below lets 一 and 二 in and stops at 壊す, so the failure comes when two rows are
  // already written in the open transaction.
  write_bytes(here_.path() / SEED, "## 一\n## 二\n## 壊す\n");
  faq::connect()->exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON faq WHEN NEW.question = '壊す'"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The database error does not reach the caller: it ends as a log line and a count of 0.
  EXPECT_EQ(faq::seed_if_new(), 0);
  EXPECT_NE(log_.find("[faq] 初期FAQを読めませんでした: refused"), std::string::npos) << log_;
  EXPECT_EQ(faq::list_items()["total"], 0);
  faq::connect()->exec("DROP TRIGGER refuse");
  // The same file now gives all three entries, which shows that the failed attempt left no mark.
  EXPECT_EQ(faq::seed_if_new(), 3);

  // A seed without any question still marks the database as seeded.
  faq::SetupArgs other;
  // The folder "other" does not exist yet. SQLite creates a missing file but not a missing folder,
  // so the store has to make it before opening.
  other.db_path = path_to_utf8(here_ / "other" / "faq2.db");
  other.seed_path = path_to_utf8(here_ / "empty.md");
  write_bytes(here_ / "empty.md", "# 題だけ\n");
  faq::setup(other);
  EXPECT_EQ(faq::seed_if_new(), 0);
  write_bytes(here_ / "empty.md", "## 後から足した質問\n");
  // The file has a question by now, so this 0 comes from the mark and not from an empty seed.
  EXPECT_EQ(faq::seed_if_new(), 0);
  EXPECT_EQ(faq::list_items()["total"], 0);
}

TEST_F(FaqStore, TableNameIsAlwaysAName) {
  faq::SetupArgs args;
  // Put into a statement unquoted, this name would end at its own quote and the rest would run as
  // SQL. The table x created below would then be missing from the names read at the end.
  args.table = "faq\"; DROP TABLE x; --";
  args.db_path = path_to_utf8(here_ / "shared.db");
  faq::setup(args);
  faq::connect()->exec("CREATE TABLE x (a)");
  add("質問");
  EXPECT_EQ(faq::list_items()["total"], 1);
  // The connection is kept in a variable because the statement refers to it and must not outlive
  // it.
  auto db = faq::connect();
  SqliteStatement tables = db->prepare(
      "SELECT name FROM sqlite_master WHERE type IN ('table', 'index')"
      " AND name NOT LIKE 'sqlite%' ORDER BY name");
  std::vector<std::string> names;
  while (tables.step()) names.push_back(tables.text(0));
  const std::string t = "faq\"; DROP TABLE x; --";
  // The whole name, quote included, also goes into the names of the mark table and the index.
  EXPECT_EQ(names, (std::vector<std::string>{t, t + "_meta", "ix_" + t + "_sort", "x"}));
}

TEST_F(FaqStore, WritersOnSeveralThreadsAllLand) {
  constexpr int THREADS = 4;
  constexpr int EACH = 25;
  std::vector<std::thread> threads;
  // One slot per thread, so the writes need no lock; they are read only after the joins. The
  // exception has to be caught inside the thread, as one that escapes ends the process.
  std::vector<std::string> errors(THREADS);
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([t, &errors] {
      try {
        for (int i = 0; i < EACH; ++i)
          add("スレッド" + std::to_string(t) + "の" + std::to_string(i));
      } catch (const std::exception& e) {
        errors[static_cast<std::size_t>(t)] = e.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  EXPECT_EQ(faq::list_items()["total"], THREADS * EACH);
  std::vector<std::int64_t> want;
  for (int i = 1; i <= THREADS * EACH; ++i) want.push_back(i);
  // 4 threads with 25 entries each must give exactly 1 to 100. Two writers that read the same
  // highest place before either wrote would show up here as a duplicate.
  EXPECT_EQ(sorts(), want) << "every new entry took the next place";
}

}  // namespace
}  // namespace zelmo
