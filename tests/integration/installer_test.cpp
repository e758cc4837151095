// The real self-unpacking installer of the build, run as an administrator of
// twenty PCs would run it: silently, with its settings file beside it, into a
// private home; then again over the installed program as an update.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::put_file;
using testing::read_bytes;
using testing::TempDir;

// Each test copies the built installer into its own folder tree and starts it through run(), which
// returns the exit code, output lines and error text. The fixture and env() keep the child's home
// and temporary folder inside one TempDir, so target and unpacked() show what these runs left. The
// second test is one sequence: the update works on the files of the first install, and the running
// program must be stopped before it.
const fs::path INSTALLER = fs::path(ZELMO_DIST_DIR) / "installer" / "zelmo_setup";

// Members are initialised in the order written, so root has to stay first: the other paths are
// built from it.
struct Setup : ::testing::Test {
  TempDir root;
  fs::path download = root / "配布";
  fs::path home = root / "home";
  fs::path temp = root / "tmp";
  fs::path target = home / "アプリ" / "ゼルモ";

  // Neither home nor target is created here, so the installer has to make the whole path itself.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(INSTALLER)) << INSTALLER << " is built with the program";
    fs::create_directories(download);
    fs::create_directories(temp);
    fs::copy_file(INSTALLER, download / "zelmo_setup");
    // install_dir has to resolve to the same folder as target once $HOME takes its value from
    // env(); change the two together.
    put_file(download / "zelmo_setup.ini",
             "[settings]\ninstall_dir = $HOME/アプリ/ゼルモ\nautostart = yes\n");
  }

  // An empty XDG_CONFIG_HOME or XDG_DATA_HOME counts as unset under the XDG rules, so the defaults
  // .config and .local/share below HOME apply, where the link checks look.
  std::map<std::string, std::string> env() const {
    return {{"HOME", home.string()},
            {"TMPDIR", temp.string()},
            {"XDG_CONFIG_HOME", ""},
            {"XDG_DATA_HOME", ""},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"XDG_RUNTIME_DIR", temp.string()}};
  }

  // An empty code equals no number, so comparing it with 0 or 1 fails as well.
  struct Run {
    std::optional<int> code;
    std::vector<std::string> out;
    std::string err;
  };
  Run run(std::vector<std::string> args) const {
    args.insert(args.begin(), (download / "zelmo_setup").string());
    ChildProcess p(args, env(), root.path().string());
    // The 120 s is given anew for each line and for the exit; it does not bound the whole run.
    Run r;
    while (auto line = p.read_line(120s)) r.out.push_back(*line);
    r.code = p.wait(120s);
    r.err = p.error_output();
    return r;
  }

  // Unpack folders left in the user's own temporary folder.
  int unpacked() const {
    int n = 0;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty walk and a count of 0. The name test
    // adds 1 for each entry, at any depth, that starts with the prefix.
    for (const auto& e : fs::recursive_directory_iterator(temp, ec))
      n += e.path().filename().string().rfind("zelmo_setup_", 0) == 0;
    return n;
  }

  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(Setup, VersionOnly) {
  for (const char* arg : {"--version", "-V"}) {
    const Run r = run({"/s", arg});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::vector<std::string>{"ゼルモ インストーラ v1.2.0"});
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(unpacked(), 0);
}

TEST_F(Setup, SilentInstallThenUpdateOverTheUsersSettings) {
  Run r = run({"/S"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.front(), "インストール先: " + target.string());
  EXPECT_EQ(r.out.back(), "完了しました。");
  for (const char* line :
       {"デスクトップにショートカット: 作成しました", "スタートメニューに登録: しました",
        "Windows起動時の自動起動: 登録しました"})
    EXPECT_TRUE(has(r.out, line)) << line;
  // The unpack folder is gone again.
  EXPECT_EQ(unpacked(), 0);

  // A complete program folder, and a program that runs from it.
  for (const char* f :
       {"zelmo_app", "zelmo_app.ini", "_internal/zelmo.html", "_internal/faq_ui.html",
        "_internal/zelmo.png", "_internal/feedback.ini", "_internal/初期FAQ.md"})
    EXPECT_TRUE(fs::is_regular_file(target / f)) << f;
  // Checked before the program is first started, so it speaks for the install alone.
  EXPECT_FALSE(fs::exists(target / "zelmo_app.log"));
  {
    ChildProcess app({(target / "zelmo_app").string(), "--serve"}, env(), root.path().string());
    // Waiting for the address line makes sure the program is up before the refused install is
    // tried.
    auto url = app.read_line(60s);
    ASSERT_TRUE(url) << app.error_output();
    EXPECT_EQ(url->rfind("http://127.0.0.1:", 0), 0u) << *url;

    // While it runs, the install is refused and nothing changes.
    const auto before = fs::last_write_time(target / "zelmo_app");
    const Run refused = run({"--silent"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err.rfind("ゼルモが起動しています。\n", 0), 0u) << refused.err;
    EXPECT_EQ(fs::last_write_time(target / "zelmo_app"), before);
    // The update below would be refused like the run above if the program were still running.
    app.kill();
  }

  // Shortcuts the desktop accepts, starting the installed program in its folder.
  const fs::path links[] = {home / "Desktop" / "ゼルモ.desktop",
                            home / ".local/share/applications" / "ゼルモ.desktop",
                            home / ".config/autostart" / "ゼルモ.desktop"};
  for (const fs::path& link : links) {
    ASSERT_TRUE(fs::exists(link)) << link;
    const std::string text = read_bytes(link);
    // The closing newline in the searched text pins the whole value: an argument after the path
    // would fail.
    EXPECT_NE(text.find("Exec=" + (target / "zelmo_app").string() + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Path=" + target.string() + "\n"), std::string::npos) << text;
    if (::access("/usr/bin/desktop-file-validate", X_OK) == 0) {
      ChildProcess check({"/usr/bin/desktop-file-validate", link.string()}, {});
      EXPECT_EQ(check.wait(30s), 0) << text;
    }
  }

  // The user changed a value and lacks a key the new version brings.
  std::string ini = read_bytes(target / "zelmo_app.ini");
  // The match begins at the newline before the key, and erasing stops short of the next one, so
  // "a=1\ntimeout_sec=9\nb=2" becomes "a=1\nb=2". On a last line without a newline, erase runs to
  // the end of the text.
  const size_t at = ini.find("\ntimeout_sec");
  ASSERT_NE(at, std::string::npos) << "the shipped settings file names timeout_sec";
  const size_t end = ini.find('\n', at + 1);
  ini.erase(at, end - at);
  put_file(target / "zelmo_app.ini", ini);
  put_file(target / "zelmo_app.log", "the user's log\r\n");

  r = run({"--silent"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(r.out, "　既存を残す: zelmo_app.ini"));
  bool merged = false;
  for (const std::string& l : r.out) merged |= l.find("timeout_sec") != std::string::npos;
  EXPECT_TRUE(merged);
  EXPECT_NE(read_bytes(target / "zelmo_app.ini").find("timeout_sec"), std::string::npos);
  EXPECT_TRUE(fs::exists(target / "zelmo_app.ini.配布時"));
  EXPECT_EQ(read_bytes(target / "zelmo_app.log"), "the user's log\r\n");
  // The count covers all three runs on this folder: one backup in total, so the refused run must
  // not add its own.
  int backups = 0;
  for (const auto& e : fs::directory_iterator(target))
    backups += e.path().filename().string().find("zelmo_app.ini.bak_") == 0;
  EXPECT_EQ(backups, 1);
}

}  // namespace
}  // namespace zelmo
