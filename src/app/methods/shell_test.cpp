/*
 * These tests drive ShellMethods over a real ShellMenuEngine whose menu comes from a fake tree, so
 * they can check the exact answers without a desktop. ShellFixture ties a settings folder, a
 * shared FakeLog, the engine and the methods together. A test writes settings text, calls a method
 * and compares the JSON, the application log or the fake's own record. The hold flags on FakeLog
 * keep menu work pending, which makes time-outs and running jobs repeatable, and release() lets
 * that work go on. Check jobs run in the background, so their results are collected by polling.
 */
#include "app/methods/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/file_io.h"
#include "shell/fake_menu_provider_test.h"
#include "support/settings_folder.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::entry;
using testing::FakeLog;
using testing::submenu;

// The cast is needed because 0x80004005 is above the largest 32-bit signed value; it becomes
// -2147467259, and the run test expects the same hex digits back in its message.
constexpr std::int32_t E_FAIL_CODE = static_cast<std::int32_t>(0x80004005u);

// The default tree holds one case of each kind the tests need: a plain entry at the top, a submenu
// with a greyed entry (third argument 1) beside a usable one, and an entry whose run fails with
// the code in its fourth argument. Changing a text or the order breaks the expected lists and
// messages below.
std::vector<testing::FakeNode> release_menu() {
  return {
      entry("開く(&O)", 1),
      submenu("InfoCage FileShell", {entry("暗号化(&E)", 2, 1), entry("解除(&U)", 3)}),
      entry("プロパティ(&R)", 4, 0, E_FAIL_CODE),
  };
}

// One program folder with its settings and log, an engine over the fake
// menu, and the methods, with short waits where a test asks for them.
struct ShellFixture {
  // Settings are written in the body, after the engine and the methods exist. That works because
  // the methods look at the settings when they are called, which also lets a test replace them
  // halfway with folder.put.
  explicit ShellFixture(std::string ini = "", ShellWaits waits = {},
                        std::vector<testing::FakeNode> menu = release_menu())
      : engine(std::make_shared<ShellMenuEngine>(testing::fake_provider(log, std::move(menu)))),
        methods(std::make_shared<ShellMethods>(folder.ctx, engine, waits)) {
    folder.put(ini);
  }
  // A log that was never created reads as empty text, so a test can assert that nothing was logged
  // without caring whether the file exists.
  std::string app_log() const {
    const auto file = folder.dir / "zelmo_app.log";
    return std::filesystem::exists(file) ? testing::read_bytes(file) : "";
  }
  // Polls until the job reports done (generously, for a loaded machine).
  json poll_until_done(const json& id) {
    json all = json::array();
    long long since = 0;
    // 6000 rounds with a 10 ms sleep give a job at least 60 seconds before the loop gives up and
    // answers "stuck" instead of hanging the test run.
    for (int i = 0; i < 6000; ++i) {
      json r = methods->lock_poll(id, since);
      for (const json& pair : r["results"]) all.push_back(pair);
      // Checked before "next" is read: the answer for a job no longer in the table has no such
      // field, and converting the missing value to a number would throw.
      if (r.contains("gone")) return json{{"gone", true}, {"results", all}};
      // Handing "next" back as the new `since` makes the following poll start after the results
      // already collected, so no pair is appended twice.
      since = r["next"].get<long long>();
      if (r["done"].get<bool>()) return json{{"results", all}, {"error", r["error"]}};
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return json{{"stuck", true}};
  }

  // Members are initialised in this order, whatever the constructor's list says. The log must come
  // before the engine that is built over it, and the folder and engine before the methods that
  // take both.
  std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
  testing::SettingsFolder folder;
  std::shared_ptr<ShellMenuEngine> engine;
  std::shared_ptr<ShellMethods> methods;
};

// The first rows show how a label is chosen and an entry matched: an empty label falls back to the
// last level of the path, a given one is used as it is, and "infocage fileshell > 解除" still finds
// "解除(&U)" despite the other case and the left-out "(&U)". An absent release entry in the submenu
// that exists is answered as "no release needed" with the disabled mark, while an entry whose
// whole submenu is absent is "not found".
TEST(ShellMethods, RunAnswersTheUsersMessageForEveryEngineAnswer) {
  ShellFixture f;
  const std::vector<std::string> two = {"/d/a.txt", "/d/b.txt"};
  const struct {
    std::vector<std::string> paths;
    const char* item;
    const char* label;
    json answer;
  } cases[] = {
      {two,
       "InfoCage FileShell > 解除(&U)",
       "",
       {{"ok", true}, {"msg", "解除(U)：実行しました（2 件）"}}},
      {two,
       "infocage fileshell > 解除",
       "解除する",
       {{"ok", true}, {"msg", "解除する：実行しました（2 件）"}}},
      {two,
       "InfoCage FileShell > 暗号化",
       "",
       {{"ok", false},
        {"msg", "暗号化：今は押せない項目です（灰色。対象外のファイルです）"},
        {"disabled", true}}},
      {two,
       "INFOCAGE FileShell > 解除しない",
       "解除",
       {{"ok", false},
        {"msg",
         "解除：解除の必要がないファイルです（右クリックに InfoCage の「解除」が出ていません）"},
        {"disabled", true}}},
      {two,
       "7-Zip > 圧縮",
       "",
       {{"ok", false},
        {"msg",
         "右クリックメニューに「7-Zip > "
         "圧縮」が見つかりません。選んだものの種類によっては、この項目が出ません"}}},
      {two, "1", "", {{"ok", false}, {"msg", "PARENT"}}},
      {two, "プロパティ", "", {{"ok", false}, {"msg", "ERROR hr=0x80004005 プロパティ(&R)"}}},
      {{"missing.txt"},
       "開く",
       "",
       {{"ok", false},
        {"msg", "ERROR メニュー: パスを解釈できません\thr=0x80070002: missing.txt"}}},
      {{}, "開く", "", {{"ok", false}, {"msg", "ファイルかフォルダを選んでください"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(f.methods->shell_run(c.paths, c.item, c.label), c.answer) << c.item;
  // The log line carries the label, the number of paths, the outcome and the entry path, and ends
  // in CR LF.
  EXPECT_NE(f.app_log().find("[shell] 解除(U) 2件: OK InfoCage FileShell > 解除(&U)\r\n"),
            std::string::npos)
      << f.app_log();
}

// The page names a configured entry by its position among the usable lines of [shellmenu], so the
// numbering must skip lines without a value.
TEST(ShellMethods, InvokeRunsTheConfiguredEntryAtItsPosition) {
  ShellFixture f(
      "[shellmenu]\n"
      "解除 = InfoCage FileShell > 解除\n"
      "空 =\n"
      "圧縮 = 7-Zip > 圧縮\n");
  const std::vector<std::string> one = {"/d/a.txt"};
  EXPECT_EQ(f.methods->shell_invoke(0, one),
            (json{{"ok", true}, {"msg", "解除：実行しました（1 件）"}}));
  // The empty line is not an entry, so 圧縮 is the second.
  EXPECT_EQ(f.methods->shell_invoke(1, one)["msg"],
            "右クリックメニューに「7-Zip > 圧縮」が見つかりません。右クリック項目の確認.bat "
            "で正しい名前を確かめて、ini の [shellmenu] を直してください");
  // With two usable entries the valid positions are 0 and 1. The values tried are one past the
  // end, a negative one and one far outside; each must give the "settings have changed" answer
  // rather than run something else.
  for (long long index : {2LL, -1LL, 1000LL})
    EXPECT_EQ(
        f.methods->shell_invoke(index, one),
        (json{{"ok", false}, {"msg", "設定が変わっています。［設定を読み直す］を押してください"}}))
        << index;
  // Five calls were made, but only position 0 may reach the menu. rfind with start 0 matches only
  // at the beginning, so this counts records that start with "invoke".
  int invokes = 0;
  for (const std::string& e : f.log->snapshot()) invokes += e.rfind("invoke", 0) == 0 ? 1 : 0;
  EXPECT_EQ(invokes, 1);
}

// The list is flat and in menu order, with a submenu (P) ahead of its children and greyed entries
// marked D. Paths keep their "&", unlike the labels made by shell_label.
TEST(ShellMethods, ListsTheMenuOrSaysWhyNot) {
  ShellFixture f;
  EXPECT_EQ(f.methods->shell_items({"/d/a.txt"}),
            (json{{"ok", true},
                  {"items",
                   {{{"kind", "E"}, {"path", "開く(&O)"}},
                    {{"kind", "P"}, {"path", "InfoCage FileShell"}},
                    {{"kind", "D"}, {"path", "InfoCage FileShell > 暗号化(&E)"}},
                    {{"kind", "E"}, {"path", "InfoCage FileShell > 解除(&U)"}},
                    {{"kind", "E"}, {"path", "プロパティ(&R)"}}}}}));
  // A failure still carries an empty "items" array, so both outcomes have the same field to read.
  const auto failed = [](std::string msg) {
    return json{{"ok", false}, {"msg", std::move(msg)}, {"items", json::array()}};
  };
  EXPECT_EQ(f.methods->shell_items({}), failed("ファイルかフォルダを選んでください"));
  EXPECT_EQ(f.methods->shell_items({"missing"}),
            failed("右クリックメニューを読めませんでした: メニュー: "
                   "パスを解釈できません\thr=0x80070002: missing"));

  // A menu that was built but has no entries counts as a failure with its own text, not as a
  // successful empty list.
  ShellFixture empty("", {}, {});
  EXPECT_EQ(empty.methods->shell_items({"/d/a.txt"}),
            failed("右クリックメニューを読めませんでした（項目がありません）"));
}

// All three waits are cut to 0.2 seconds. The run and list messages still speak of 10 minutes and
// 60 seconds because their text is fixed, whereas the check message shows the wait in whole
// seconds, hence 0.
TEST(ShellMethods, WaitsThatRunOutAnswerTheirOwnMessages) {
  ShellFixture f("", ShellWaits{0.2, 0.2, 0.2});
  f.log->hold_invoke = true;
  EXPECT_EQ(f.methods->shell_run({"/d/a.txt"}, "開く", ""),
            (json{{"ok", false}, {"msg", "10分たっても終わりませんでした"}}));
  f.log->hold_build = true;
  EXPECT_EQ(f.methods->shell_items({"/d/a.txt"})["msg"],
            "右クリックメニューを60秒で組み立てられませんでした");
  // A check that runs out ends its job; the other paths are not checked.
  f.methods->lock_start("j", {"/d/a.txt", "/d/b.txt"}, true);
  const json polled = f.poll_until_done("j");
  EXPECT_EQ(polled["results"], json::array());
  EXPECT_EQ(polled["error"], "時間切れ: 0 秒たっても終わりませんでした");
  f.log->release();
  EXPECT_EQ(f.app_log().find("[shell]"), std::string::npos);  // a time-out is not logged
}

// Four paths go in and lock_max = 3 lets three through, so d.txt never appears. A path that cannot
// be read is reported as ERROR and the job goes on to c.txt, unlike a time-out, which ends it; the
// error text stays on the job for the final poll.
TEST(ShellMethods, CheckJobsReportEachPathOnceAndEndTheirRecords) {
  ShellFixture f(
      "[behavior]\n"
      "lock_item = InfoCage FileShell > 解除\n"
      "lock_max = 3\n");
  f.methods->lock_start("folder", {"/d/a.txt", "missing.txt", "/d/c.txt", "/d/d.txt"}, true);
  const json polled = f.poll_until_done("folder");
  EXPECT_EQ(
      polled["results"],
      json::parse(R"([["/d/a.txt","ENABLED"],["missing.txt","ERROR"],["/d/c.txt","ENABLED"]])"));
  EXPECT_EQ(polled["error"], "ERROR パスを解釈できません hr=0x80070002: missing.txt");
  // The poll that reported done took the job out of the table.
  EXPECT_EQ(f.methods->lock_poll("folder", 0),
            (json{{"done", true}, {"results", json::array()}, {"gone", true}}));
}

// The setting is read again at each start, so the same job id gives a different answer after the
// file changes. The leading "*" finds the entry although it lies inside a submenu, and an entry
// that is nowhere in the menu gives NOTFOUND.
TEST(ShellMethods, ChecksFollowTheCurrentLockItem) {
  ShellFixture f("[behavior]\nlock_item = *暗号化\n");
  f.methods->lock_start(7, {"/d/a.txt"}, true);  // the page may name jobs by number
  EXPECT_EQ(f.poll_until_done(7)["results"], json::parse(R"([["/d/a.txt","DISABLED"]])"));
  f.folder.put("[behavior]\nlock_item = 送る\n");
  f.methods->lock_start(7, {"/d/a.txt"}, true);
  EXPECT_EQ(f.poll_until_done(7)["results"], json::parse(R"([["/d/a.txt","NOTFOUND"]])"));
}

TEST(ShellMethods, PollingWithSinceReturnsOnlyNewResults) {
  ShellFixture f;
  // Holding the menu build guarantees that the first poll meets a running job with no results;
  // without it the job could finish first.
  f.log->hold_build = true;
  f.methods->lock_start("j", {"/d/a.txt", "/d/b.txt"}, true);
  json first = f.methods->lock_poll("j", 0);
  EXPECT_EQ(first, (json{{"done", false}, {"results", json::array()}, {"next", 0}, {"error", ""}}));
  f.log->release();
  const json rest = f.poll_until_done("j");
  EXPECT_EQ(rest["results"].size(), 2u);
  EXPECT_EQ(f.methods->lock_poll("j", 2)["gone"], true);
}

// A start with the last argument true cancels the jobs already there, while false adds one beside
// them. Cancelled jobs leave the table at once, even though their work is still held.
TEST(ShellMethods, StartingAndCancellingJobs) {
  ShellFixture f("[behavior]\nlock_max = 0\n");
  // With lock_max = 0 there is nothing to check, so the start succeeds with an empty answer but
  // the id is unknown to the next poll.
  EXPECT_EQ(f.methods->lock_start("none", {"/d/a.txt"}, true), "");
  EXPECT_EQ(f.methods->lock_poll("none", 0)["gone"], true);

  // Empty settings bring back the default limit, so the jobs below really start.
  f.folder.put("");
  f.log->hold_build = true;  // jobs stay running until released
  f.methods->lock_start("a", {"/d/a.txt", "/d/b.txt"}, true);
  f.methods->lock_start("b", {"/d/a.txt"}, false);  // leaves "a" alone
  EXPECT_FALSE(f.methods->lock_poll("a", 0).contains("gone"));
  EXPECT_FALSE(f.methods->lock_poll("b", 0).contains("gone"));
  f.methods->lock_start("c", {}, true);  // cancels all, even with nothing to check
  EXPECT_EQ(f.methods->lock_poll("a", 0)["gone"], true);
  EXPECT_EQ(f.methods->lock_poll("b", 0)["gone"], true);
  EXPECT_EQ(f.methods->lock_poll("c", 0)["gone"], true);

  // Cancelling by id removes that job alone; a null id clears the rest.
  f.methods->lock_start("d", {"/d/a.txt"}, true);
  f.methods->lock_start("e", {"/d/a.txt"}, false);
  EXPECT_TRUE(f.methods->lock_cancel("d"));
  EXPECT_EQ(f.methods->lock_poll("d", 0)["gone"], true);
  EXPECT_FALSE(f.methods->lock_poll("e", 0).contains("gone"));
  EXPECT_TRUE(f.methods->lock_cancel(json()));
  EXPECT_EQ(f.methods->lock_poll("e", 0)["gone"], true);
  f.log->release();
}

// No lock_max is set, so the default of 1000 cuts the 1500 paths. Results keep the order of the
// paths, and numbering starts at 0, so the last one is 999.txt.
TEST(ShellMethods, AtMostLockMaxPathsAreChecked) {
  ShellFixture f;
  std::vector<std::string> paths;
  for (int i = 0; i < 1500; ++i) paths.push_back("/d/" + std::to_string(i) + ".txt");
  f.methods->lock_start("big", paths, true);
  const json polled = f.poll_until_done("big");
  ASSERT_EQ(polled["results"].size(), 1000u);
  EXPECT_EQ(polled["results"].back()[0], "/d/999.txt");
}

// The match is exact: other case, empty text, an unknown word and a leading space are all refused,
// and a refusal must leave the file's text as it was.
TEST(ShellMethods, LockModeIsStoredOnlyForTheThreeExactValues) {
  ShellFixture f("[behavior]\nlock_mode = manual\n");
  for (const char* bad : {"Auto", "", "on", " auto"})
    EXPECT_EQ(f.methods->set_lock_mode(bad), "モードが不正です");
  EXPECT_EQ(f.folder.text(), "[behavior]\nlock_mode = manual\n");
  EXPECT_EQ(f.methods->set_lock_mode("auto"), "");
  EXPECT_EQ(f.folder.text(), "[behavior]\nlock_mode = auto\n");
}

TEST(ShellMethods, AvailabilityFollowsTheSettingOrLooksAtTheProfileFolders) {
  testing::TempDir profile;
  // The profile points to an empty temporary folder, so the outcome depends only on the folders
  // created below. Declared after `profile`, this guard is destroyed first, before the folder it
  // names is removed.
  testing::ScopedEnv env("USERPROFILE", path_to_utf8(profile.path()));
  {
    // An explicit lock_ui decides on its own and is followed anew at each call, so hide and then
    // show flips the answer on one object without a menu being built.
    ShellFixture f("[behavior]\nlock_ui = hide\n");
    EXPECT_FALSE(f.methods->lock_available());
    f.folder.put("[behavior]\nlock_ui = show\n");
    EXPECT_TRUE(f.methods->lock_available());
    EXPECT_EQ(f.log->menus_made, 0);
  }
  {
    // None of the three folders: shown, since nothing could be read.
    ShellFixture f;
    EXPECT_TRUE(f.methods->lock_available());
    EXPECT_NE(f.app_log().find(
                  "[lock_ui] 右クリックに「InfoCage FileShell」が見つかりません（メニューを読め"
                  "ないので出しておきます）\u3000調べた先\r\n"),
              std::string::npos)
        << f.app_log();
  }
  std::filesystem::create_directory(profile / "Documents");
  std::filesystem::create_directory(profile / "Downloads");
  {
    ShellFixture f;
    // The search stops at the first folder whose menu shows the entry: Downloads exists too, but
    // the log names only Documents and one menu was made.
    EXPECT_TRUE(f.methods->lock_available());
    EXPECT_NE(
        f.app_log().find(
            "右クリックに「InfoCage FileShell」があります\u3000調べた先 Documents:読めた\r\n"),
        std::string::npos)
        << f.app_log();
    // Kept for the object's life, whatever the settings say later.
    f.folder.put("[behavior]\nlock_item = 7-Zip > 圧縮\n");
    EXPECT_TRUE(f.methods->lock_available());
    EXPECT_EQ(f.log->menus_made, 1);
  }
  {
    // A "no" needs every readable folder to lack the entry, so both are named in the log. A new
    // fixture is needed because the earlier object keeps its answer.
    ShellFixture f("[behavior]\nlock_item = 7-Zip(&7) > 圧縮\n");
    EXPECT_FALSE(f.methods->lock_available());
    EXPECT_NE(
        f.app_log().find("右クリックに「7-Zip(&7)」がありません\u3000調べた先 Documents:読めた / "
                         "Downloads:読めた\r\n"),
        std::string::npos)
        << f.app_log();
  }
}

// In the last case the final level is "  b && c "; trimming gives "b && c", and dropping both "&"
// leaves the two spaces between b and c.
TEST(ShellMethods, LabelsComeFromTheLastLevel) {
  EXPECT_EQ(shell_label("InfoCage FileShell > 解除(&U)"), "解除(U)");
  EXPECT_EQ(shell_label("プロパティ(&R)"), "プロパティ(R)");
  EXPECT_EQ(shell_label(" a >  b && c "), "b  c");
}

}  // namespace
}  // namespace zelmo
