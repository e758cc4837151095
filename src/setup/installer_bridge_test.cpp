// The installer window's bridge: what the page can call, what it gets back,
// and what reaches the page's functions while an operation runs.
#include "setup/installer_bridge.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo::setup {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// The page side of the window: records the calls into the page.
class PageCalls : public WebWindow {
 public:
  // Name and arguments in call order. There is no lock, as the tests here make their calls on one
  // thread.
  std::vector<std::pair<std::string, json>> calls;
  bool call_page(const std::string& name, const json& args) override {
    calls.emplace_back(name, args);
    return true;
  }
  bool wait_loaded(double) override { return true; }
  bool on_drop(std::function<void(std::vector<std::string>)>) override { return false; }
  std::string begin_drag(const std::vector<std::string>&, std::function<void()>) override {
    return "no";
  }
  bool post(std::function<void()>) override { return false; }
  std::string bring_front() override { return ""; }
  std::string paint_title(const TitlePaint&) override { return ""; }
};

// Leaves out options, state and lead, so that get_config() has to supply them.
const json CONFIG = {{"app", "ゼルモ"}, {"version", "v1"}, {"uninstall", true}};

// The callbacks from host() read and write the fixture's members when they are called. A test can
// therefore change `picked` or `start_failure` after the InstallerApi is built.
struct Window : ::testing::Test {
  PageCalls page;
  InstallerUi ui;
  std::vector<std::string> started;
  int closed = 0;
  std::optional<std::string> picked;
  std::string asked_initial;
  std::string start_failure;
  InstallerWindowHost host() {
    InstallerWindowHost h;
    h.pick_folder = [this](const std::string& initial) {
      asked_initial = initial;
      return picked;
    };
    h.start = [this](const std::string& exe, const std::string& cwd) {
      // Program and folder are joined in one string so that a single comparison covers both;
      // nothing after the bar means that no folder was given.
      started.push_back(exe + "|" + cwd);
      return start_failure;
    };
    h.close = [this] { ++closed; };
    return h;
  }
};

TEST_F(Window, ConfigurationDefaultsAndTheUninstallChoice) {
  InstallerApi with(
      CONFIG, nullptr, [](const std::string&, InstallerUi&) { return json(); }, ui, host());
  const json c = with.get_config();
  EXPECT_EQ(c["options"], json::array());
  EXPECT_EQ(c["state"], "");
  EXPECT_EQ(c["lead"], "");
  EXPECT_EQ(c["uninstall"], true);
  EXPECT_EQ(c["version"], "v1");

  // The configuration still says true, but without an operation the choice is withdrawn, and a
  // direct call gets a refusal.
  InstallerApi without(CONFIG, nullptr, nullptr, ui, host());
  EXPECT_EQ(without.get_config()["uninstall"], false);
  EXPECT_EQ(without.do_uninstall("/x"),
            (json{{"ok", false}, {"message", "このインストーラに削除はありません"}}));
}

TEST_F(Window, OperationsGetThePreparedTargetAndTheirFailuresAnswered) {
  // Gives the typed path below a variable to expand, for the length of this test only.
  ScopedEnv pub("ZELMO_TEST_PUBLIC", std::string("/srv/public"));
  std::string seen_target;
  json seen_opts;
  json answer = {{"ok", true}, {"exe", "/x/zelmo_app"}, {"message", "done"}};
  bool raise = false;
  // The operation captures by reference, so `answer` and `raise` can be changed between calls to
  // the same object.
  InstallerApi api(
      CONFIG,
      [&](const std::string& t, const json& o, InstallerUi& reporter) {
        seen_target = t;
        seen_opts = o;
        reporter.log("one line");
        if (raise) throw std::runtime_error("壊れました");
        return answer;
      },
      nullptr, ui, host());
  ui.attach(&page);

  // Outer blanks and quotes go and the variable is expanded, so the operation sees
  // "/srv/public/tools/ゼルモ". Its own record comes back unchanged.
  EXPECT_EQ(api.do_install("  \"%ZELMO_TEST_PUBLIC%/tools/ゼルモ\" ", {{"desktop", false}}),
            answer);
  EXPECT_EQ(seen_target, "/srv/public/tools/ゼルモ");
  EXPECT_EQ(seen_opts, (json{{"desktop", false}}));
  ASSERT_EQ(page.calls.size(), 1u);
  EXPECT_EQ(page.calls[0].first, "uiLog");
  EXPECT_EQ(page.calls[0].second, json::array({"one line", nullptr}));

  // Only blanks and quotes were typed, so nothing is left of the target and run() answers before
  // it calls the operation.
  EXPECT_EQ(api.do_install(" \"\" ", json::object()),
            (json{{"ok", false}, {"message", "入れる場所を指定してください"}}));
  raise = true;
  EXPECT_EQ(api.do_install("/t", json::object()),
            (json{{"ok", false}, {"message", "失敗しました: 壊れました"}}));
  raise = false;
  // An answer that is not a record is reduced to its truth: a bare true gives ok with an empty
  // message, and null below gives false.
  answer = true;
  EXPECT_EQ(api.do_install("/t", json::object()), (json{{"ok", true}, {"message", ""}}));
  answer = json();
  // Options that are not an object reach the operation as an empty object.
  EXPECT_EQ(api.do_install("/t", "not a record"), (json{{"ok", false}, {"message", ""}}));
  EXPECT_EQ(seen_opts, json::object());
}

TEST_F(Window, ProgressIsClampedAndNonNumbersChangeNothing) {
  ui.progress(50);  // before the window exists: nothing, and no failure
  ui.attach(&page);
  // Six values go in and four calls come out: 150 becomes 100, -5 becomes 0, 42.9 becomes 42 and
  // 100 stays, while the text and the null are dropped. The 50 sent before attaching is not made
  // up for later.
  for (const json& v : {json(150), json(-5), json(42.9), json("abc"), json(nullptr), json(100)})
    ui.progress(v);
  std::vector<json> shown;
  for (const auto& [name, args] : page.calls) {
    EXPECT_EQ(name, "uiProgress");
    shown.push_back(args[0]);
  }
  EXPECT_EQ(shown, (std::vector<json>{100, 0, 42, 100}));
  page.calls.clear();
  ui.status("コピー中");
  ui.log("warn line", "warn");
  // A kind that is not a string is sent as null; the line itself still goes out.
  ui.log("bad kind", 7);
  EXPECT_EQ(page.calls[0], (std::pair<std::string, json>{"uiStatus", json::array({"コピー中"})}));
  EXPECT_EQ(page.calls[1].second, json::array({"warn line", "warn"}));
  EXPECT_EQ(page.calls[2].second, json::array({"bad kind", nullptr}));
}

TEST_F(Window, FolderDialogStartsNearTheTypedFolderAndAppendsTheAppName) {
  TempDir dir;
  InstallerApi api(CONFIG, nullptr, nullptr, ui, host());
  const std::string existing = path_to_utf8(dir.path());
  // Neither this folder nor its parent "tools" exists. The dialog is still asked to start in
  // "tools", as only the typed folder itself is checked.
  const std::string not_yet = path_to_utf8(dir / "tools" / path_from_utf8("ゼルモ"));

  // No folder picked stands for a cancelled dialog: the answer has no "dir", so the page has
  // nothing to take over.
  picked = std::nullopt;
  EXPECT_EQ(api.pick_dir(existing), (json{{"ok", false}}));
  EXPECT_EQ(asked_initial, existing);

  picked = path_to_utf8(dir / "apps");
  EXPECT_EQ(api.pick_dir(not_yet),
            (json{{"ok", true}, {"dir", path_to_utf8(dir / "apps" / path_from_utf8("ゼルモ"))}}));
  EXPECT_EQ(asked_initial, path_to_utf8(dir / "tools"));

  // With nothing typed the dialog gets an empty start folder, and the app name is still added to
  // the folder picked.
  EXPECT_EQ(api.pick_dir("")["dir"], path_to_utf8(dir / "apps" / path_from_utf8("ゼルモ")));
  EXPECT_EQ(asked_initial, "");
}

TEST_F(Window, LaunchStartsInTheProgramsFolderAndClosesTheWindow) {
  TempDir dir;
  InstallerApi api(CONFIG, nullptr, nullptr, ui, host());
  // The program file is never created. launch() checks only its folder and leaves a missing
  // program to the start callback.
  const std::string exe = path_to_utf8(dir / "zelmo_app");
  EXPECT_EQ(api.launch(exe), (json{{"ok", true}}));
  EXPECT_EQ(started, std::vector<std::string>{exe + "|" + path_to_utf8(dir.path())});
  EXPECT_EQ(closed, 1);

  // "/nowhere" is not a folder, so an empty working folder is passed, which shows as the bare bar
  // at the end. The count of closings stays at 1: a failed start leaves the window open.
  start_failure = "見つかりません";
  EXPECT_EQ(api.launch("/nowhere/zelmo_app"),
            (json{{"ok", false}, {"message", "起動できませんでした: 見つかりません"}}));
  EXPECT_EQ(started.back(), "/nowhere/zelmo_app|");
  EXPECT_EQ(closed, 1);
}

TEST_F(Window, ThePageReachesExactlySixMethods) {
  Bridge bridge;
  InstallerApi api(CONFIG, nullptr, nullptr, ui, host());
  api.register_methods(bridge);
  // The whole list is compared, so adding or renaming a method the page can reach fails here. The
  // names are expected in alphabetical order, not in the order they are registered.
  EXPECT_EQ(bridge.names(), (std::vector<std::string>{"close", "do_install", "do_uninstall",
                                                      "get_config", "launch", "pick_dir"}));
  EXPECT_EQ(bridge.call("close", json::array()).kind, CallOutcome::Kind::ok);
  EXPECT_EQ(closed, 1);
  // A number where the folder's text belongs is answered as bad arguments and is not turned into a
  // string.
  EXPECT_EQ(bridge.call("pick_dir", json::array({5})).kind, CallOutcome::Kind::bad_arguments);
}

}  // namespace
}  // namespace zelmo::setup
