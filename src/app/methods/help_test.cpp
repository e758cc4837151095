// The help screen's methods over real files in a temporary program folder:
// paths from the page in both path styles, the about box and its text for
// each place the page can lie, revealing what exists, what has gone and
// what never was (with a file manager that only records), picking pictures
// through a dialog that answers chosen files, and the feedback settings.
#include "app/methods/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/version.h"
#include "common/base64.h"
#include "common/file_io.h"
#include "feedback/feedback.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// Each row is run through both styles with the style passed explicitly, so the Windows and the
// POSIX results are checked on whichever platform runs the test.
TEST(LocalPath, TurnsFileUrlsIntoPathsOfEachStyle) {
  struct Case {
    const char* given;
    const char* windows;
    const char* posix;
  };
  // Plain paths come back untouched, forward slashes included; only text starting with file:, in
  // either case, is converted. The fragment has to be cut before the percent escapes are decoded:
  // "#frag" goes, while "%23" survives as a "#" in the name. An escape that is not hexadecimal, as
  // in "100%zz", stays as written. For Windows the slash before a drive letter is dropped and a
  // host becomes a leading double backslash; POSIX keeps "/C:/..." as it is.
  const Case cases[] = {
      {"", "", ""},
      {"C:/plain/path", "C:/plain/path", "C:/plain/path"},
      {"/home/u/a.txt", "/home/u/a.txt", "/home/u/a.txt"},
      {"file:///C:/Users/%E5%A0%B1%E5%91%8A/a%20b.txt", "C:\\Users\\報告\\a b.txt",
       "/C:/Users/報告/a b.txt"},
      {"FILE:///home/u/%231%25.txt", "\\home\\u\\#1%.txt", "/home/u/#1%.txt"},
      {"file://server/share/dir/x.png", "\\\\server\\share\\dir\\x.png",
       "//server/share/dir/x.png"},
      {"file:/d:/x", "d:\\x", "/d:/x"},
      {"file:///tmp/a.txt#frag", "\\tmp\\a.txt", "/tmp/a.txt"},
      {"file:///tmp/100%zz", "\\tmp\\100%zz", "/tmp/100%zz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_path(c.given, PathStyle::windows), c.windows) << c.given;
    EXPECT_EQ(local_path(c.given, PathStyle::posix), c.posix) << c.given;
  }
}

// The program folder with its resource folder, the settings of a test-only
// profile, and the feedback component looking here.
class HelpMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(here_ / "_internal");
    // The feedback settings outlive a single test, so they are reset before the component is
    // pointed at this folder, and again in TearDown so that the next test does not inherit them.
    feedback::reset_settings();
    feedback::use_context(ctx_);
  }
  void TearDown() override { feedback::reset_settings(); }

  // An empty page has to reach the code as "", the value that means no main page was found at
  // start-up.
  HelpFacts facts(const fs::path& page) const {
    return {ctx_, page.empty() ? "" : path_to_utf8(page)};
  }

  // The order of these members matters: home_var_ reads home_ and ctx_ reads here_, so each folder
  // must be declared before its user. ctx_ comes last and is therefore built with the profile
  // variable already set. Destruction runs backwards, so the folders go after everything that
  // names them.
  TempDir here_;
  TempDir home_;
  ScopedEnv home_var_{testing::PROFILE_VARIABLE, home_.path().string()};
  AppContext ctx_{here_.path()};
};

TEST_F(HelpMethods, AboutTellsWhichPageAndWhichSettingsAreInUse) {
  // Both pages exist throughout, so the note can only come from the path held in the facts, not
  // from which files happen to be on disk.
  const fs::path beside = here_ / "zelmo.html", inside = here_ / "_internal" / "zelmo.html";
  write_bytes(beside, "<html>");
  write_bytes(inside, "<html>");
  struct Case {
    fs::path page;
    const char* note;
    bool found;
  };
  // The last two rows share a note but not the path shown: a page that has vanished is still
  // displayed with its path, while an empty path is displayed as （未確定）.
  const Case cases[] = {
      {beside, "exe の隣にある版（内蔵版より優先）", true},
      {inside, "exe に内蔵の版", true},
      {here_ / "gone.html", "見つかりません", false},
      {fs::path(), "見つかりません", false},
  };
  for (const Case& c : cases) {
    const json info = about(facts(c.page));
    ASSERT_FALSE(info.contains("error")) << info.dump();
    EXPECT_EQ(info["viewer_note"], c.note) << c.page;
    EXPECT_EQ(info["viewer_found"], c.found) << c.page;
    const std::string text = info["text"];
    const std::string shown = c.page.empty() ? "（未確定）" : path_to_utf8(c.page);
    EXPECT_NE(text.find("■ 画面HTML\n" + shown + "（" + c.note + "）\n"), std::string::npos)
        << text;
  }

  // Without settings files, then with both.
  json info = about(facts(beside));
  EXPECT_EQ(info["version"], std::string(APP_VERSION) + "（" + APP_BUILD + "）");
  EXPECT_EQ(info["config_state"], "無いので既定値");
  // With no feedback.ini anywhere, the record names the place beside the program. Further down
  // only the copy in _internal exists, and the record then names that one.
  EXPECT_EQ(path_from_utf8(info["feedback"].get<std::string>()), here_ / "feedback.ini");
  EXPECT_EQ(info["feedback_state"], "見つかりません（既定値で動作）");
  write_bytes(here_ / "zelmo_app.ini", "[window]\n");
  write_bytes(here_ / "_internal" / "feedback.ini", "[mail]\n");
  // The same facts are passed again; the states change because the call looks at the files each
  // time.
  info = about(facts(beside));
  EXPECT_EQ(info["config_state"], "あり");
  EXPECT_EQ(path_from_utf8(info["feedback"].get<std::string>()),
            here_ / "_internal" / "feedback.ini");
  EXPECT_EQ(info["feedback_state"], "あり");

  const std::string e = path_to_utf8(here_.path()), b = path_to_utf8(here_ / "_internal");
  // The whole text is compared, so a changed heading, blank line or indent fails here. Version,
  // program path, process id and runtime are taken from the record because they differ from build
  // to build and from run to run.
  const std::string expected =
      "■ ゼルモ v" + info["version"].get<std::string>() +
      "\n  実行の形: exe＋_internal\n\n■ 実行体\n" + info["exe"].get<std::string>() +
      "\n\n■ 画面HTML\n" + path_to_utf8(beside) +
      "（exe の隣にある版（内蔵版より優先））\n\n■ 内蔵ファイルの展開先\n" + b +
      "\n\n■ 設定・記録の場所\n  設定(ini): " + path_to_utf8(here_ / "zelmo_app.ini") +
      "（あり）\n  ログ: " + path_to_utf8(here_ / "zelmo_app.log") +
      "\n  問合せの設定: " + path_to_utf8(here_ / "_internal" / "feedback.ini") +
      "（あり）\n\n■ プロセスID / C++ ランタイム\n" +
      std::to_string(info["pid"].get<std::int64_t>()) + " / " + info["runtime"].get<std::string>();
  EXPECT_EQ(info["text"], expected);
  EXPECT_EQ(info["exe_dir"], e);
  EXPECT_FALSE(info["runtime"].get<std::string>().empty());

  // The resource folder's section only when it is a folder of its own.
  json same = info;
  // Making the two folders equal in a copy of the record is enough, since about_text works from
  // the record alone and needs no second folder layout.
  same["bundle"] = same["exe_dir"];
  EXPECT_EQ(about_text(same).find("■ 内蔵ファイルの展開先"), std::string::npos);
}

TEST_F(HelpMethods, FeedbackIsToldThePageAndTheSettingsAsTheyAreNow) {
  EXPECT_EQ(screen_label(facts(here_ / "_internal" / "zelmo.html")), "画面 zelmo");
  // Without a page the label falls back to the same name that zelmo.html gives, so it is never
  // left without one.
  EXPECT_EQ(screen_label(facts({})), "画面 zelmo");
  // Two entries under [favorites] should be reported as a count, "2 件", not as their paths.
  write_bytes(here_ / "zelmo_app.ini",
              "[behavior]\nlock_mode = off\nsecond_launch = window\n"
              "[favorites]\nA = /srv/a\nB = /srv/b\n");
  const json info = fb_info(facts(here_ / "zelmo.html"));
  ASSERT_FALSE(info.contains("error")) << info.dump();
  EXPECT_EQ(info["app"], "ゼルモ");
  EXPECT_EQ(info["screen"], "画面 zelmo");
  std::vector<std::string> lines;
  // Name and value are joined into one string so that a line can be searched for whole; the order
  // of the lines is not checked here.
  for (const json& line : info["env"])
    lines.push_back(line["name"].get<std::string>() + "=" + line["value"].get<std::string>());
  for (const std::string& wanted :
       {"画面HTML=" + path_to_utf8(here_ / "zelmo.html"), std::string("実行の形=exe"),
        "設定=" + path_to_utf8(here_ / "zelmo_app.ini"), std::string("要解除の判定=off"),
        std::string("2つ目の起動=window"), std::string("よく使うフォルダ=2 件")})
    EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;

  // No page found yet.
  EXPECT_EQ(feedback_extra(facts({})).front().value, "（未確定）");
}

TEST_F(HelpMethods, SendingIsCheckedFirstAndThenCarriesTheProgramsIdentity) {
  Bridge bridge;
  const auto nothing = [](const std::string&) { return std::string(); };
  // The UI getter answers null and the revealer does nothing, so registering and sending here can
  // open neither a window nor a file manager.
  register_help_methods(
      bridge, facts(here_ / "_internal" / "zelmo.html"), [] { return nullptr; },
      Revealer{nothing, nothing});
  // The call passes no argument at all, which counts as an empty report and stops at the missing
  // title. The refusal travels inside the record: the bridge outcome is still ok, and only the
  // record's own "ok" is false.
  const CallOutcome empty = bridge.call("fb_send", json::array());
  ASSERT_EQ(empty.kind, CallOutcome::Kind::ok) << empty.error;
  EXPECT_EQ(empty.value, (json{{"ok", false}, {"message", "標題を入れてください"}}));

  // No feedback.ini: mail is wanted but has no address; the copy is still kept.
  const json report = {
      {"title", "保存できない"}, {"body", "毎回です"}, {"targets", {{"mail", true}}}};
  const CallOutcome sent = bridge.call("fb_send", json::array({report}));
  ASSERT_EQ(sent.kind, CallOutcome::Kind::ok) << sent.error;
  // The overall result is false because the one requested target failed, even though the copy was
  // written; the folder checked below shows that.
  EXPECT_EQ(sent.value["ok"], false);
  EXPECT_EQ(sent.value["mail"]["message"], "宛先が設定されていません（feedback.ini の mail_to）");
  // The subject is put together from the program's name, its version, the screen label taken from
  // the page's file name, and the title typed by the user.
  EXPECT_EQ(sent.value["subject"].get<std::string>(),
            std::string("[問合せ] ゼルモ v") + APP_VERSION + "（画面 zelmo） 保存できない");
  const std::string folder = sent.value["folder"].get<std::string>();
  ASSERT_FALSE(folder.empty()) << sent.value.dump();
  EXPECT_TRUE(fs::exists(path_from_utf8(folder) / path_from_utf8("本文.txt")));
}

// A file manager that records what it was asked to show.
struct RecordingDesktop {
  std::vector<std::string> calls;
  std::string error;
  // The callbacks hold a pointer to this object, so it must outlive the revealer it hands out.
  Revealer revealer() {
    return {[this](const std::string& folder) {
              calls.push_back("folder " + folder);
              return error;
            },
            [this](const std::string& file) {
              calls.push_back("select " + file);
              return error;
            }};
  }
};

TEST_F(HelpMethods, RevealShowsWhatExistsAndTheFolderOfWhatHasGone) {
  const fs::path folder = here_ / "資料";
  const fs::path file = folder / "報告 1.txt";
  fs::create_directories(folder);
  write_bytes(file, "x");
  const std::string f = path_to_utf8(folder), p = path_to_utf8(file);
  struct Case {
    std::string given;
    bool ok;
    std::string message;
    std::string call;  // empty: the file manager is not asked
  };
  // An existing folder is opened and an existing file is selected in its folder. For a missing
  // file only the direct parent is tried: "消えた.txt" opens 資料, but "無い/a.txt" is refused although
  // 資料, one level further up, exists.
  const Case cases[] = {
      {f, true, "エクスプローラーで開きました", "folder " + f},
      {p, true, "エクスプローラーで開きました", "select " + p},
      {path_to_utf8(folder / "消えた.txt"), true, "ファイルが無いのでフォルダを開きました",
       "folder " + f},
      {path_to_utf8(folder / "無い" / "a.txt"), false,
       "見つかりません: " + path_to_utf8(folder / "無い" / "a.txt"), ""},
  };
  for (const Case& c : cases) {
    RecordingDesktop desktop;
    const json answer = reveal(c.given, desktop.revealer());
    EXPECT_EQ(answer["ok"], c.ok) << c.given;
    EXPECT_EQ(answer["message"], c.message) << c.given;
    EXPECT_EQ(desktop.calls,
              c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
        << c.given;
  }

  // A file manager that cannot start is reported, not hidden.
  RecordingDesktop broken;
  // The error is what the file manager answers after being asked, so the path itself is valid and
  // the failure must still reach the message.
  broken.error = "起動できません";
  const json failed = reveal(p, broken.revealer());
  EXPECT_FALSE(failed["ok"]);
  EXPECT_NE(failed["message"].get<std::string>().find("起動できません"), std::string::npos);
  EXPECT_FALSE(reveal("", broken.revealer())["ok"]);
}

TEST_F(HelpMethods, RevealingTheFeedbackSettingsOpensTheProgramFolderWhenThereAreNone) {
  RecordingDesktop desktop;
  json answer = fb_reveal_config(desktop.revealer());
  EXPECT_EQ(answer["message"], "ファイルが無いのでフォルダを開きました");
  ASSERT_EQ(desktop.calls.size(), 1u);
  // "folder " is seven characters long, so substr(7) leaves the bare path. It is compared as a
  // path, not as text.
  EXPECT_EQ(path_from_utf8(desktop.calls[0].substr(7)), here_.path());

  write_bytes(here_ / "feedback.ini", "[mail]\n");
  desktop.calls.clear();
  answer = fb_reveal_config(desktop.revealer());
  EXPECT_EQ(answer["message"], "エクスプローラーで開きました");
  EXPECT_EQ(desktop.calls,
            std::vector<std::string>{"select " + path_to_utf8(here_ / "feedback.ini")});
}

// A window's thread whose open dialog answers what the test chose.
class PickingUi : public UiThread {
 public:
  // Unset stands for a dialog closed without a choice, which differs in type from an empty list.
  std::optional<std::vector<std::string>> answer;
  bool fails = false;
  bool multiple = false;
  std::vector<FileFilter> filters;

  // Work runs at once on the calling thread, so a test needs no event loop and no waiting.
  bool post(std::function<void()> fn) override {
    fn();
    return true;
  }
  std::optional<std::vector<std::string>> save_dialog(const std::string&, const std::string&,
                                                      const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> open_dialog(
      bool many, const std::vector<FileFilter>& filter) override {
    // Thrown before anything is recorded, like a dialog that never appeared.
    if (fails) throw std::runtime_error("窓を出せません");
    multiple = many;
    filters = filter;
    return answer;
  }
  std::optional<std::string> folder_dialog(const std::string&) override { return std::nullopt; }
};

TEST_F(HelpMethods, PickedPicturesAreTakenUpToTwentyAndEightMebibytesEach) {
  PickingUi ui;
  std::vector<std::string> chosen;
  // Twenty-five files exceed the limit of twenty. Odd numbers end in .jpg and even ones in .dat,
  // and each holds its own text so that contents cannot be mixed up unnoticed.
  for (int i = 0; i < 25; ++i) {
    const fs::path file = here_ / ("写真" + std::to_string(i) + (i % 2 ? ".jpg" : ".dat"));
    write_bytes(file, "pic" + std::to_string(i));
    chosen.push_back(path_to_utf8(file));
  }
  // Among the first twenty: one too large, one just at the limit, one that has
  // gone, and one given as a file: URL.
  write_bytes(here_ / "大きい.png", std::string(9 * 1024 * 1024, 'x'));
  // Exactly 8 × 1024 × 1024 bytes, the largest size still accepted; the file above is one mebibyte
  // over.
  write_bytes(here_ / "ちょうど.gif", std::string(8 * 1024 * 1024, 'y'));
  chosen[2] = path_to_utf8(here_ / "大きい.png");
  chosen[4] = path_to_utf8(here_ / "ちょうど.gif");
  chosen[6] = path_to_utf8(here_ / "消えた.png");
#ifndef _WIN32
  // The escapes spell 写真, so this is the same 写真8.dat as before; were the URL not decoded, the
  // file would be missing and the count below would drop to 17.
  chosen[8] = "file://" + path_to_utf8(here_.path()) + "/%E5%86%99%E7%9C%9F8.dat";
#endif
  ui.answer = chosen;

  const json answer = fb_pick_images(&ui);
  EXPECT_TRUE(ui.multiple);
  ASSERT_EQ(ui.filters.size(), 2u);
  EXPECT_EQ(ui.filters[0].name, "Image (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.webp)");
  EXPECT_EQ(ui.filters[1].name, "All files (*.*)");
  ASSERT_TRUE(answer["ok"]);
  // Only the oversized file is named; the one that has gone is left out without a word.
  EXPECT_EQ(answer["message"], "大きすぎるので外しました: 大きい.png");
  const json& images = answer["images"];
  ASSERT_EQ(images.size(), 18u);  // twenty taken, one too large, one gone
  EXPECT_EQ(images[0]["name"], "写真0.dat");
  // An extension that is not a known picture type, here .dat, is sent as image/png.
  EXPECT_EQ(images[0]["mime"], "image/png");
  EXPECT_EQ(images[0]["data"], "data:image/png;base64," + base64_encode("pic0"));
  EXPECT_EQ(images[1]["mime"], "image/jpeg");
  EXPECT_EQ(images[3]["name"], "ちょうど.gif");  // after 写真0, 写真1, 写真3
  EXPECT_EQ(images[3]["mime"], "image/gif");
  // The limit applies to the chosen list before files are dropped, so 写真20 does not move up to
  // fill a gap left by a rejected one.
  EXPECT_EQ(images.back()["name"], "写真19.jpg");
  for (const json& image : images) EXPECT_NE(image["name"], "写真20.dat");
}

TEST_F(HelpMethods, PickingPicturesWithoutAChoiceOrADialog) {
  PickingUi ui;
  json answer = fb_pick_images(&ui);
  // A closed dialog is a success with no pictures, and carries no message; an empty list gives the
  // same record.
  EXPECT_EQ(answer, json({{"ok", true}, {"images", json::array()}}));
  ui.answer = std::vector<std::string>{};
  EXPECT_EQ(fb_pick_images(&ui), answer);

  ui.fails = true;
  answer = fb_pick_images(&ui);
  EXPECT_FALSE(answer["ok"]);
  // An exception from the dialog turns into a record, with its description placed after a fixed
  // sentence.
  EXPECT_EQ(answer["message"], "ファイルを選べません: 窓を出せません");
  EXPECT_FALSE(fb_pick_images(nullptr)["ok"]);
}

TEST_F(HelpMethods, CopyingTextWithoutAWindowsThreadSaysWhy) {
#ifdef _WIN32
  GTEST_SKIP() << "the clip command needs no window's thread";
#else
  // With no thread to hand the text to, the failure is caught and its kind is put in front of the
  // description.
  const json answer = copy_text("ゼルモ", nullptr);
  EXPECT_FALSE(answer["ok"]);
  EXPECT_EQ(answer["message"], "runtime_error: 画面がないため、この操作はできません");
#endif
}

}  // namespace
}  // namespace zelmo
