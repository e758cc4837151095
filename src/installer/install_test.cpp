// Install, update and uninstall of a program folder in temporary folders:
// what is copied, kept, merged, set aside and removed, and every report.
#include "installer/install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "installer/installer_platform.h"
#include "support/temp_dir.h"

namespace zelmo::installer {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

// Holds two keys, window.theme and behavior.confirm, that the user's file in the update test
// lacks. Its line ends are plain LF.
const char* const DIST_INI =
    "; ゼルモの設定\n[window]\nwidth = 1100\n\n; 配色\ntheme = white\n\n[behavior]\nconfirm = "
    "true\n";

// Gives each test its own payload, target and special folders under one temporary root, and an
// InstallSystem that never reaches the real desktop or menus. `root` must stay the first member,
// because the paths after it are initialised from it in declaration order.
struct Installation : ::testing::Test {
  TempDir root;
  fs::path payload = root / "bundle" / "payload";
  fs::path target = root / "tools" / path_from_utf8("ゼルモ");
  fs::path desktop = root / "Desktop";
  fs::path programs = root / "Programs";
  fs::path startup = root / "Startup";
  std::vector<std::string> said;
  InstallSystem sys;
  int stamps = 0;

  void SetUp() override {
    // Six files in all, two of them protected: zelmo_app.ini and feedback.ini. The counts in the
    // expected reports rest on this, so a file added here changes them.
    put_file(payload / path_from_utf8(exe_name()), "program v2");
    put_file(payload / "zelmo_app.ini", DIST_INI);
    put_file(payload / "_internal" / "zelmo.html", "<html>v2</html>");
    put_file(payload / "_internal" / "feedback.ini", "[mail]\n");
    put_file(payload / "_internal" / "zelmo.png", "png");
    put_file(payload / "_internal" / "faq_images" / path_from_utf8("一.png"), "png1");
    for (const fs::path& f : {desktop, programs, startup}) fs::create_directories(f);
    sys.special_folder = [this](std::string_view name) -> std::string {
      if (name == "Desktop") return path_to_utf8(desktop);
      if (name == "Programs") return path_to_utf8(programs);
      if (name == "Startup") return path_to_utf8(startup);
      // An unknown name answers empty, which the installer takes as a folder that is not
      // available.
      return "";
    };
    sys.in_use = [](const fs::path&) { return false; };
    // Shortcut files as such are each platform's own (tested there, and the
    // shell's links cannot be made under Wine); here a file records one.
    sys.make_shortcut = [](const fs::path& link, const fs::path& target, const fs::path& workdir,
                           const fs::path&) {
      put_file(link, path_to_utf8(target) + "\n" + path_to_utf8(workdir) + "\n");
      return true;
    };
    // Distinct stamps, as installs a second apart would have.
    sys.stamp = [this] { return "20261218_0900" + std::to_string(10 + stamps++); };
  }

  Say say() {
    return [this](const std::string& s) { said.push_back(s); };
  }

  // Clearing the reports first means that `said` holds those of the latest run only, so tests can
  // compare whole lists and fixed positions.
  InstallResult install(InstallerSettings opts = {}) {
    said.clear();
    return do_install(payload, path_to_utf8(target), opts, say(), sys);
  }

  void uninstall() {
    said.clear();
    do_uninstall(payload, path_to_utf8(target), say(), sys);
  }

  bool said_line(const std::string& line) const {
    return std::find(said.begin(), said.end(), line) != said.end();
  }

  // Where the installer puts its shortcut in the given special folder.
  fs::path link(const fs::path& folder) const {
    return folder / path_from_utf8(shortcut_file_name());
  }
};

TEST_F(Installation, FirstInstallCopiesThePayloadAndMakesTheShortcuts) {
  const InstallResult r = install();
  EXPECT_EQ(r.exe, target / path_from_utf8(exe_name()));
  EXPECT_TRUE(r.merged.empty());
  EXPECT_EQ(read_bytes(r.exe), "program v2");
  EXPECT_EQ(read_bytes(target / "_internal" / "faq_images" / path_from_utf8("一.png")), "png1");
  EXPECT_EQ(read_bytes(target / "zelmo_app.ini"), DIST_INI);
  // The text written by the fixture's make_shortcut: the program's path, then its working folder.
  const std::string points = path_to_utf8(r.exe) + "\n" + path_to_utf8(target) + "\n";
  EXPECT_EQ(read_bytes(link(desktop)), points);
  EXPECT_EQ(read_bytes(link(programs)), points);
  // Autostart is off in the default settings, unlike the other two shortcuts.
  EXPECT_FALSE(fs::exists(link(startup)));
  // The whole list is compared, which also proves that the sweep and the stale page step stay
  // silent when they find nothing.
  const std::vector<std::string> expected = {
      "インストール先: " + path_to_utf8(target),
      "ファイルを 6 個コピーしました（既存を残したもの 0 個）",
      "デスクトップにショートカット: 作成しました",
      "スタートメニューに登録: しました",
      "",
      "完了しました。",
  };
  EXPECT_EQ(said, expected);
  // No temporary copy is left under any name.
  EXPECT_EQ(names_in(target / "_internal"),
            (std::set<std::string>{"faq_images", "feedback.ini", "zelmo.html", "zelmo.png"}));
}

TEST_F(Installation, UpdateKeepsTheUsersFilesAndMergesTheNewKeys) {
  install();
  // CRLF line ends, unlike the distributed file, so the merge has to write its additions in the
  // style of the user's file.
  const std::string user_ini = "; ゼルモの設定\r\n[window]\r\nwidth = 1500\r\n";
  put_file(target / "zelmo_app.ini", user_ini);
  put_file(target / "zelmo_app.log", "log");
  put_file(target / "faq.db", "db");
  put_file(target / "_internal" / "feedback.ini", "[mail]\nto = me\n");
  put_file(payload / path_from_utf8(exe_name()), "program v3");

  const InstallResult r = install();
  EXPECT_EQ(r.merged, (std::vector<std::string>{"window.theme", "behavior.confirm"}));
  EXPECT_EQ(read_bytes(r.exe), "program v3");
  // The user's width survives, theme arrives together with the comment above it, and the missing
  // behavior section is added at the end.
  EXPECT_EQ(read_bytes(target / "zelmo_app.ini"),
            "; ゼルモの設定\r\n[window]\r\nwidth = 1500\r\n\r\n; 配色\r\ntheme = white\r\n\r\n"
            "[behavior]\r\n\r\nconfirm = true\r\n");
  EXPECT_EQ(read_bytes(target / path_from_utf8("zelmo_app.ini.配布時")), DIST_INI);
  // Carries the first stamp, because the initial install found no settings to merge and took none.
  EXPECT_EQ(read_bytes(target / "zelmo_app.ini.bak_20261218_090010"), user_ini);
  EXPECT_EQ(read_bytes(target / "zelmo_app.log"), "log");
  EXPECT_EQ(read_bytes(target / "faq.db"), "db");
  // Protected at any depth: the resource folder's feedback.ini too.
  EXPECT_EQ(read_bytes(target / "_internal" / "feedback.ini"), "[mail]\nto = me\n");
  EXPECT_EQ(read_bytes(target / "_internal" / path_from_utf8("feedback.ini.配布時")), "[mail]\n");
  // Of the six payload files two are kept and four copied. feedback.ini is reported as kept but
  // has no merge lines.
  for (const char* line : {
           "　既存を残す: zelmo_app.ini",
           "　　配布時の zelmo_app.ini は zelmo_app.ini.配布時 として隣に置きました",
           "　　zelmo_app.ini に新しい設定項目を 2 個書き足しました（既存の値はそのまま）: "
           "window.theme、behavior.confirm",
           "　　書き足す前の zelmo_app.ini は .bak_<日時> として隣に残しました",
           "　既存を残す: feedback.ini",
           "ファイルを 4 個コピーしました（既存を残したもの 2 個）",
       })
    EXPECT_TRUE(said_line(line)) << line;

  // A second install finds nothing missing and backs nothing up.
  const InstallResult again = install();
  EXPECT_TRUE(again.merged.empty());
  EXPECT_TRUE(said_line("　　zelmo_app.ini に足りない設定項目はありません"));
  // Each name that contains ".bak_" adds one. A second backup would mean that the repeated install
  // had rewritten the settings again.
  int backups = 0;
  for (const std::string& n : names_in(target)) backups += n.find(".bak_") != std::string::npos;
  EXPECT_EQ(backups, 1);
}

TEST_F(Installation, WithoutKeepSettingsTheProtectedFilesAreReplaced) {
  install();
  put_file(target / "zelmo_app.ini", "[window]\nwidth = 1500\n");
  InstallerSettings opts;
  opts.keep_settings = false;
  const InstallResult r = install(opts);
  EXPECT_TRUE(r.merged.empty());
  EXPECT_EQ(read_bytes(target / "zelmo_app.ini"), DIST_INI);
  // No reference copy is made, since an unprotected run never goes through the keeping step.
  EXPECT_FALSE(fs::exists(target / path_from_utf8("zelmo_app.ini.配布時")));
  EXPECT_TRUE(said_line("ファイルを 6 個コピーしました（既存を残したもの 0 個）"));
}

TEST_F(Installation, AHeldFileIsSetAsideReplacedAndRemovedNextTime) {
  install();
  const fs::path held = target / "_internal" / "zelmo.html";
  // Only the first copy onto the held file is refused. The retry finds no file there, as the old
  // one has been renamed, and the later install finds the count used up.
  int refusals = 1;
  // Copied before the member is replaced; calling `sys.copy_replacing` inside the lambda would
  // call the lambda itself.
  const auto real = sys.copy_replacing;
  sys.copy_replacing = [&](const fs::path& src, const fs::path& dst) {
    if (dst == held && fs::exists(dst) && refusals-- > 0)
      throw FileError("[WinError 32] 別のプロセスが使用中です", true);
    real(src, dst);
  };
  put_file(payload / "_internal" / "zelmo.html", "<html>v3</html>");
  install();
  EXPECT_EQ(read_bytes(held), "<html>v3</html>");
  // The stamp ends in 11, not 10: zelmo_app.ini lies in the root, is handled before the files of
  // _internal, and its merge took the first stamp.
  const fs::path aside = target / "_internal" / "zelmo.html.old_20261218_090011";
  EXPECT_EQ(read_bytes(aside), "<html>v2</html>");
  EXPECT_TRUE(said_line("　使用中のため名前を変えてよけ、新しいものを置きました: " +
                        path_to_utf8(fs::path("_internal") / "zelmo.html.old_20261218_090011")));
  EXPECT_TRUE(said_line(
      "使用中だったファイル 1 個は .old_<日時> の名前で残っています（エクスプローラーなどが読み込"
      "んだままのため）。動作には影響しません。次にインストールするときに自動で消します"));

  install();
  EXPECT_FALSE(fs::exists(aside));
  // Position 1 is directly after the line naming the target, which shows that the sweep comes
  // before any copying.
  EXPECT_EQ(said.at(1), "前回よけた使用中ファイル（.old_<日時>）を 1 個片づけました");
}

TEST_F(Installation, AFileThatStaysHeldEndsTheInstallBeforeTheShortcuts) {
  install();
  // Removed so that its absence at the end proves the failed install never reached the shortcut
  // step.
  fs::remove(link(desktop));
  const fs::path held = target / "_internal" / "zelmo.html";
  const auto real = sys.copy_replacing;
  sys.copy_replacing = [&](const fs::path& src, const fs::path& dst) {
    // Refuses whether or not the file exists, so the retry after setting the old file aside fails
    // as well and the held message results.
    if (dst == held) throw FileError("[WinError 5] アクセスが拒否されました", true);
    real(src, dst);
  };
  try {
    install();
    FAIL() << "the install went on";
  } catch (const InstallError& e) {
    EXPECT_EQ(std::string(e.what()),
              "上書きできませんでした（別のプロセスが使用中）:\n  " + path_to_utf8(held) +
                  "\nゼルモの窓をすべて閉じ、タスクマネージャーに " + std::string(exe_name()) +
                  " が残っていないことを確かめてから、もう一度［インストール］を押してください。"
                  "\n（[WinError 5] アクセスが拒否されました）");
  }
  EXPECT_FALSE(fs::exists(link(desktop)));
}

TEST_F(Installation, ARunningProgramIsRefusedBeforeAnythingIsCopied) {
  sys.in_use = [](const fs::path&) { return true; };
  try {
    install();
    FAIL() << "the install went on";
  } catch (const InstallError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ゼルモが起動しています。\n先にツールを終了してから、もう一度インストールしてくだ"
              "さい。\n（タスクバーに隠れていることがあります。見当たらないときはタスクマネージャ"
              "ーで " +
                  std::string(exe_name()) + " を終了してください）");
  }
  // The target folder is made before the program is checked, so it exists, but nothing has been
  // put into it.
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(Installation, StalePagesBesideTheProgramGoOnlyWhenTheResourceFolderHasTheirTwin) {
  fs::create_directories(target);
  // Four cases: zelmo.html has a twin in the fixture's payload, ZELMO_v1.2.html gets one below,
  // zelmo_v2.html matches the pattern but has none, and zelmo_custom.html does not match at all.
  put_file(target / "zelmo.html", "old");
  put_file(target / "ZELMO_v1.2.html", "old");
  put_file(target / "zelmo_v2.html", "mine");
  put_file(target / "zelmo_custom.html", "mine");
  put_file(payload / "_internal" / "ZELMO_v1.2.html", "shipped");
  install();
  EXPECT_FALSE(fs::exists(target / "zelmo.html"));
  EXPECT_FALSE(fs::exists(target / "ZELMO_v1.2.html"));
  EXPECT_TRUE(fs::exists(target / "zelmo_v2.html"));
  EXPECT_TRUE(fs::exists(target / "zelmo_custom.html"));
  const std::string tail =
      "（exe の隣にあると内蔵版より優先されるため、置いたままだと入れ直しても古い画面のままになり"
      "ます）";
  // Uppercase letters sort before lowercase, so ZELMO_v1.2.html is reported first; the page left
  // in place follows both removals.
  const auto first =
      std::find(said.begin(), said.end(), "　古い画面HTMLを片づけました: ZELMO_v1.2.html" + tail);
  ASSERT_NE(first, said.end());
  EXPECT_EQ(*(first + 1), "　古い画面HTMLを片づけました: zelmo.html" + tail);
  EXPECT_EQ(*(first + 2),
            "　zelmo_v2.html は内蔵に同じ名前が無いので残しました（自作の画面のようです）");
  // A page outside the pattern is neither removed nor mentioned.
  for (const std::string& s : said) EXPECT_EQ(s.find("zelmo_custom"), std::string::npos) << s;
}

TEST_F(Installation, ShortcutChoices) {
  // Leftovers of an earlier install. With every choice off, only the startup link is to go.
  put_file(link(startup), "old");
  put_file(link(desktop), "mine");
  InstallerSettings opts;
  opts.desktop_shortcut = false;
  opts.startmenu_shortcut = false;
  opts.autostart = false;
  install(opts);
  EXPECT_FALSE(fs::exists(link(startup)));
  EXPECT_TRUE(said_line("自動起動の登録を解除しました"));
  EXPECT_EQ(read_bytes(link(desktop)), "mine");  // switched off is not removed
  EXPECT_FALSE(fs::exists(link(programs)));

  opts.autostart = true;
  install(opts);
  EXPECT_TRUE(fs::exists(link(startup)));
  EXPECT_TRUE(said_line("Windows起動時の自動起動: 登録しました"));

  // With no special folder available, the install still completes and reports the shortcuts as not
  // made.
  sys.special_folder = [](std::string_view) { return std::string(); };
  opts.desktop_shortcut = true;
  install(opts);
  EXPECT_TRUE(said_line("デスクトップにショートカット: 作成できませんでした"));
  EXPECT_TRUE(said_line("Windows起動時の自動起動: 登録できませんでした"));
}

TEST_F(Installation, UninstallRemovesTheProgramAndKeepsTheUsersFiles) {
  install();
  put_file(target / "zelmo_app.log", "log");
  // Not a payload file; it has to go by its name alone.
  put_file(target / "_internal" / "zelmo.html.old_20250101_120000", "aside");
  // Not in the payload either, so it stays and keeps faq_images and _internal from being removed
  // as empty.
  put_file(target / "_internal" / "faq_images" / "mine.png", "user picture");
  put_file(link(startup), "x");
  uninstall();
  EXPECT_EQ(names_in(target),
            (std::set<std::string>{"_internal", "zelmo_app.ini", "zelmo_app.log"}));
  EXPECT_EQ(names_in(target / "_internal"), (std::set<std::string>{"faq_images", "feedback.ini"}));
  EXPECT_FALSE(fs::exists(link(desktop)));
  EXPECT_FALSE(fs::exists(link(programs)));
  EXPECT_FALSE(fs::exists(link(startup)));
  // Four files are the six of the payload less the two protected ones. The list of kept names is
  // the fixed one, naming files that this target never had.
  const std::vector<std::string> expected = {
      "デスクトップの登録を消しました",
      "スタートメニューの登録を消しました",
      "自動起動の登録を消しました",
      "プログラムのファイルを 4 個消しました",
      "前回よけた使用中ファイル（.old_<日時>）を 1 個片づけました",
      "設定と記録は残しました（zelmo_app.ini、zelmo_app.log、feedback.ini、faq.db、ocr_fix.csv、"
      "grep_ocr_cache.json）",
      "設定と記録が残っているので、フォルダは残しました: " + path_to_utf8(target),
  };
  EXPECT_EQ(said, expected);

  // With the user's files gone too, the folder goes.
  fs::remove_all(target / "_internal" / "faq_images" / "mine.png");
  fs::remove(target / "zelmo_app.ini");
  fs::remove(target / "zelmo_app.log");
  fs::remove(target / "_internal" / "feedback.ini");
  // The program's files are already gone, so this run only clears folders: faq_images, then
  // _internal, and then the target itself.
  uninstall();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(said.back(), "空になったので、フォルダも消しました: " + path_to_utf8(target));
}

TEST_F(Installation, Refusals) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  };
  const std::string missing = path_to_utf8(root / "nowhere");
  // The lambdas capture by reference and run in the loop below, while `missing` and the fixture
  // are still alive.
  const Case cases[] = {
      {"no payload",
       [&] { do_install(root / "bundle" / "none", path_to_utf8(target), {}, say(), sys); },
       "インストール対象（payload）が見つかりません。\nビルド.bat でインストーラをビルドし直して"
       "ください。"},
      {"uninstall of a folder that is not there",
       [&] { do_uninstall(payload, missing, say(), sys); },
       "その場所には入っていないようです: " + missing},
      {"uninstall while the program runs",
       [&] {
         // Without the folder the uninstall would stop at its earlier check and give the message
         // of the previous case.
         fs::create_directories(target);
         // A copy, so that the fixture's own `sys` still answers that nothing is running.
         InstallSystem busy = sys;
         busy.in_use = [](const fs::path&) { return true; };
         do_uninstall(payload, path_to_utf8(target), say(), busy);
       },
       "ゼルモが起動しています。\n先にツールを終了してから、もう一度お試しください。"},
  };
  for (const Case& c : cases) {
    try {
      c.run();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const InstallError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

// A set-aside name needs eight digits, an underscore and six digits at its very end: four time
// digits or a further extension do not match. A page name may carry a version but no other suffix.
// Case is ignored in both.
TEST(SetAsideNames, MatchTheirPatterns) {
  EXPECT_TRUE(is_set_aside_name("zelmo_app.exe.old_20261218_093000"));
  EXPECT_TRUE(is_set_aside_name("a.OLD_20261218_093000"));
  EXPECT_FALSE(is_set_aside_name("a.old_20261218_0930"));
  EXPECT_FALSE(is_set_aside_name("a.old_20261218_093000.txt"));
  EXPECT_TRUE(is_stale_page_name("zelmo.html"));
  EXPECT_TRUE(is_stale_page_name("Zelmo_v1.34.0.HTML"));
  EXPECT_FALSE(is_stale_page_name("zelmo_custom.html"));
  EXPECT_FALSE(is_stale_page_name("zelmo.html.bak"));
}

}  // namespace
}  // namespace zelmo::installer
