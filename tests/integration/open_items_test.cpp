// Starting other programs for real: a recorder program stands in for the
// desktop's text application, a configured tool, the editor, ピルモ and the
// terminal, and writes its working folder and arguments to a file per start.
// Names holding quotes, blanks and shell syntax must arrive as exactly one
// argument each, and nothing in them may ever run.
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/methods/open.h"
#include "common/file_io.h"
#include "files/editor.h"
#include "files/pilmo.h"
#include "files/shell_open.h"
#include "files/terminal.h"
#include "files/tools.h"
#include "support/recorder_desktop.h"
#include "support/temp_dir.h"
#include "web/bridge.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;
using Lines = std::vector<std::string>;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

// A name a shell would split, substitute and chain on.
const std::string HOSTILE = "say \"hi\" & rm x; $(touch marker) `touch marker`.txt";

// Sets the execute bits, so that a script under test could really run and only the way it is
// opened keeps it from doing so.
void make_executable(const fs::path& p) { ::chmod(p.c_str(), 0755); }

// One recorder desktop serves the whole suite, while SetUp clears the recorded starts, the
// settings and the log before each test. The work folder is not cleared: files made by one test
// are still there for the next, and a marker left by one would also fail the later tests that look
// for it.
class OpenItems : public ::testing::Test {
 protected:
  // GIO reads its data and configuration folders once per process, so the
  // private ones, with the recorder as the default for plain text, are in
  // place before anything here asks GIO.
  static void SetUpTestSuite() {
    // Shell scripts too: a machine's own applications for them (a terminal
    // editor registered for shell scripts) must not decide what is tested.
    desk_ = new testing::RecorderDesktop({"text/plain", "application/x-shellscript"}, false);
    for (const char* d : {"app", "work"}) fs::create_directories(root() / d);
  }
  static void TearDownTestSuite() { delete desk_; }

  // Tests that make several starts also call this directly in between, so that calls(n) counts
  // only what follows. It deletes the settings file, so write_ini has to come after it.
  void SetUp() override {
    // GLib keeps the folder from its first lookup, so a mismatch means the private environment
    // came too late. The check stands before the clean-up and, being fatal, keeps gtest from
    // running the test body.
    ASSERT_EQ(fs::path(g_get_user_data_dir()), desk_->data_folder())
        << "GIO was used before this suite could give it private folders";
    desk_->forget_calls();
    fs::remove(root() / "app/zelmo_app.ini");
    fs::remove(root() / "app/zelmo_app.log");
  }

  static fs::path root() { return desk_->root(); }
  static std::string recorder() { return desk_->recorder(); }
  // Builds a new context on the same program folder at each call, so settings written between two
  // calls are met by a context that never saw the earlier ones.
  AppContext ctx() const { return AppContext(root() / "app"); }
  void write_ini(const std::string& text) const { write_bytes(root() / "app/zelmo_app.ini", text); }

  // Gives one entry per start: element 0 is the working folder and the arguments follow in order.
  // Tests that care only about the arguments therefore compare from begin() + 1 or look at back().
  static std::vector<Lines> calls(size_t count) { return desk_->calls(count); }

  // Searches the places where an injected "touch marker" would leave its file: any folder below
  // the root, since starts run in several of them, and this process's own working folder, which a
  // child inherits by default. The whole file name is compared, so a folder called "t & $(touch
  // marker)" does not count as a marker.
  static bool marker_made() {
    for (const auto& e : fs::recursive_directory_iterator(root()))
      if (e.path().filename() == "marker") return true;
    return fs::exists(fs::current_path() / "marker");
  }

  // A missing log reads as empty text, so a test can check that an entry is absent without needing
  // the file to exist.
  std::string log_text() const {
    const fs::path log = root() / "app/zelmo_app.log";
    return fs::exists(log) ? read_bytes(log) : "";
  }

 private:
  static testing::RecorderDesktop* desk_;
};

testing::RecorderDesktop* OpenItems::desk_ = nullptr;

TEST_F(OpenItems, ShellOpenStartsTheDefaultApplicationWithExactlyThatFile) {
  // c_str() gives both entries the type const char*; a literal beside a std::string would leave
  // the braced list without a common type to deduce.
  for (const std::string name : {"メモ.txt", HOSTILE.c_str()}) {
    SetUp();
    const fs::path file = root() / "work" / name;
    write_bytes(file, "plain text\n");
    EXPECT_EQ(shell_open(u8(file)), "") << name;
    const auto got = calls(1);
    ASSERT_EQ(got.size(), 1u) << name;
    // Comparing the whole argument list, not just its last entry, also catches a name split at its
    // blanks, which would arrive as several arguments.
    EXPECT_EQ(Lines(got[0].begin() + 1, got[0].end()), Lines{u8(file)}) << name;
  }
  EXPECT_FALSE(marker_made());
}

TEST_F(OpenItems, AnExecutableFileIsHandedToItsTypesApplicationNeverRun) {
  const fs::path script = root() / "work/run.sh";
  // Running the script would create work/marker, which marker_made finds below the root. The
  // single quotes keep the path in one piece for the shell.
  write_bytes(script, "#!/bin/sh\ntouch '" + u8(root() / "work/marker") + "'\n");
  make_executable(script);
  EXPECT_EQ(shell_open(u8(script)), "");
  // A shell script goes to the application of its type, like a document.
  const auto got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].back(), u8(script));
  EXPECT_FALSE(marker_made());
}

TEST_F(OpenItems, AMissingFileIsReportedNotOpened) {
  const std::string answer = shell_open(u8(root() / "work/消えた.txt"), 5.0);
  // rfind with position 0 tests for a prefix: only a match at the very start gives 0.
  EXPECT_EQ(answer.rfind("開けませんでした（", 0), 0u) << answer;
  EXPECT_NE(answer.find("見つかりません"), std::string::npos) << answer;
  EXPECT_TRUE(calls(0).empty());
}

TEST_F(OpenItems, AFileNoApplicationOpensIsAFailureNotAnOpening) {
  // No application of this desktop, private or installed, declares drawings.
  const fs::path drawing = root() / "work/図面.dwg";
  // The zero bytes are built with an explicit length, because a string made from a literal would
  // end at the first of them.
  write_bytes(drawing, std::string("AC1032") + std::string(64, '\0'));
  GFile* file = g_file_new_for_path(drawing.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  ASSERT_NE(info, nullptr);
  // The returned text belongs to info, so it is copied before info is released.
  const std::string type = g_file_info_get_content_type(info);
  g_object_unref(info);
  g_object_unref(file);
  // GIO returns null for an empty list. The caller owns both the list and its entries, so the
  // answer is noted first and everything is freed before the assertion can leave the test.
  GList* apps = g_app_info_get_all_for_type(type.c_str());
  const bool none = apps == nullptr;
  g_list_free_full(apps, g_object_unref);
  // This is a precondition of the test: with an application installed for the type, the call below
  // would start that program instead of failing.
  ASSERT_TRUE(none) << type << " has an application on this machine";

  // The wording is spelled out for both the answer and the constant, so changing the constant
  // alone cannot pass unnoticed.
  EXPECT_EQ(shell_open(u8(drawing), 5.0),
            "開けませんでした（この種類のファイルを開くアプリがありません）");
  EXPECT_STREQ(NO_APPLICATION_MESSAGE,
               "開けませんでした（この種類のファイルを開くアプリがありません）");
  EXPECT_TRUE(calls(0).empty());
}

TEST_F(OpenItems, OpenItemExpandsThePathFirst) {
  write_bytes(root() / "work/a.txt", "x\n");
  ScopedEnv var("ZELMO_WORK", u8(root() / "work"));
  Bridge bridge;
  register_open_methods(bridge, ctx());
  // The argument carries its own double quotes and a %NAME% variable. Both must be gone from the
  // path the recorder receives, which is the plain work/a.txt.
  const CallOutcome out = bridge.call("open_item", json::array({"\"%ZELMO_WORK%/a.txt\""}));
  EXPECT_EQ(out.value, "");
  const auto got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].back(), u8(root() / "work/a.txt"));
}

TEST_F(OpenItems, RunToolPassesHostileNamesAsSingleArgumentsInTheFolder) {
  const fs::path folder = root() / "work/dir & more; $(touch marker)";
  fs::create_directories(folder);
  // Tools are addressed by their order here: 0 is "all", which takes every path in one start, and
  // 1 is "each", which is started once per path. The program is written with quotes in one and
  // without in the other, so both forms are read.
  write_ini("[tools]\nall = \"" + recorder() + "\" --in {folder} {paths}\neach = " + recorder() +
            " {path}\n");
  const std::string a = u8(folder / HOSTILE);
  const std::string b = u8(folder / "it's 'quoted'.txt");

  EXPECT_EQ(run_tool(ctx(), 0, {a, b}, u8(folder)), "");
  auto got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  // {folder} has no quotes in the setting, yet a name with blanks and a semicolon arrives whole.
  // {paths} grows into two arguments, which gives five lines: working folder, --in, folder, a and
  // b.
  EXPECT_EQ(got[0], (Lines{u8(folder), "--in", u8(folder), a, b}));
  // The log line is for reading only: the folder stands there without quotes despite its blanks,
  // so the arguments are proved by the recorded start and not by this text.
  EXPECT_NE(log_text().find("[tool] all: \"" + recorder() + "\" --in " + u8(folder) + " \"" + a +
                            "\" \"" + b + "\""),
            std::string::npos);

  SetUp();
  write_ini("[tools]\nall = \"" + recorder() + "\" --in {folder} {paths}\neach = " + recorder() +
            " {path}\n");
  // Three paths make three starts, each recording two lines, the folder and its own path. The bare
  // "c" names no existing file and is still passed on unchanged.
  EXPECT_EQ(run_tool(ctx(), 1, {a, b, "c"}, u8(folder)), "");
  got = calls(3);
  ASSERT_EQ(got.size(), 3u);
  std::vector<std::string> args;
  for (const Lines& c : got) {
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], u8(folder));
    args.push_back(c[1]);
  }
  // The three starts are separate processes that may record in any order, so both lists are sorted
  // before they are compared.
  std::sort(args.begin(), args.end());
  std::vector<std::string> expected{a, b, "c"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(args, expected);
  EXPECT_FALSE(marker_made());
}

TEST_F(OpenItems, RunToolAnswersEachFailureAndTheChangedSettingsMessage) {
  const std::string missing = u8(root() / "bin/no such tool");
  write_ini("[tools]\nbroken = \"" + missing + "\" {path}\n");
  // Both starts fail, and the answer must hold a block for each: the first failure does not stop
  // the second attempt.
  const std::string answer = run_tool(ctx(), 0, {"/x/one", "/x/two"}, u8(root() / "work"));
  const std::string first = "\"" + missing + "\" /x/one\n  → ";
  const std::string second = "\n\"" + missing + "\" /x/two\n  → ";
  ASSERT_TRUE(answer.starts_with(first)) << answer;
  const size_t at = answer.find(second);
  ASSERT_NE(at, std::string::npos) << answer;
  // If the second block began exactly at first.size(), nothing would stand between the arrow and
  // the line break. A larger position proves that some error text is there; the next check does
  // the same for the end of the answer.
  EXPECT_GT(at, first.size()) << "the system's error text is missing: " << answer;
  EXPECT_GT(answer.size(), at + second.size()) << answer;
  EXPECT_EQ(log_text().find("[tool]"), std::string::npos);

  // With one tool configured only index 0 is valid, so this tries one below, the first one past
  // the end and one far beyond.
  for (long long index : {-1LL, 1LL, 99LL})
    EXPECT_EQ(run_tool(ctx(), index, {"/x/one"}, ""),
              "設定が変わっています。［設定を読み直す］を押してください")
        << index;
}

TEST_F(OpenItems, EditorTakesThePathsInOrder) {
  const std::string a = u8(root() / "work" / HOSTILE);
  const std::string b = u8(root() / "work/b.txt");
  write_ini("[programs]\neditor = \"" + recorder() + "\"\n");
  // Both paths go into a single start. No test here creates b.txt, so the editor is also handed
  // names of files that do not exist.
  EXPECT_EQ(open_in_editor(ctx(), {b, a}), "");
  auto got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Lines(got[0].begin() + 1, got[0].end()), (Lines{b, a}));

  // The settings file itself goes to the same editor.
  SetUp();
  write_ini("[programs]\neditor = " + recorder() + "\n");
  EXPECT_EQ(open_ini(ctx()), "");
  got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].back(), u8(root() / "app/zelmo_app.ini"));
  EXPECT_FALSE(marker_made());
}

TEST_F(OpenItems, WithoutAUsableEditorTheDesktopsTextApplicationOpensTheFiles) {
  const std::string a = u8(root() / "work/a.txt");
  // The first case is a settings file that exists but is empty; the second names an editor that is
  // not there. Both must end at the desktop's application without an error message.
  for (const std::string ini : {"", "[programs]\neditor = /no/such/editor\n"}) {
    SetUp();
    write_ini(ini);
    EXPECT_EQ(open_in_editor(ctx(), {a}), "") << ini;
    const auto got = calls(1);
    ASSERT_EQ(got.size(), 1u) << ini;
    EXPECT_EQ(got[0].back(), a) << ini;
  }
}

TEST_F(OpenItems, AnEditorThatCannotStartIsNamedInTheAnswer) {
  // Unlike the missing editor in the test above, this file exists but has no execute permission.
  // It is therefore tried and reported, not replaced by the desktop's application.
  const fs::path not_a_program = root() / "work/plain.txt";
  write_bytes(not_a_program, "not a program\n");
  write_ini("[programs]\neditor = " + u8(not_a_program) + "\n");
  const std::string answer = open_in_editor(ctx(), {"/x/a.txt"});
  EXPECT_TRUE(answer.starts_with(u8(not_a_program) + " を起動できません: ")) << answer;
  // The fixed text after the path takes 27 bytes in UTF-8: a blank, eight characters of three
  // bytes, a colon and a blank. More than 30 therefore leaves at least 4 bytes for the system's
  // error text.
  EXPECT_GT(answer.size(), u8(not_a_program).size() + 30) << answer;
}

TEST_F(OpenItems, PilmoScriptBesideTheProgramFolderRunsOnTheFolder) {
  const fs::path scripts = root() / "Q08_ピルモ";
  fs::create_directories(scripts);
  // The script records its start as the recorder does. It writes under a temporary name and then
  // renames within the same folder, so a half-written record never appears as a call; the process
  // id keeps the names apart.
  write_bytes(scripts / "pilmo_app.py",
              "import os, sys\n"
              "out = " +
                  std::string("'") + u8(root() / "calls") +
                  "'\n"
                  "tmp = os.path.join(out, '.tmp.%d' % os.getpid())\n"
                  "with open(tmp, 'w', encoding='utf-8') as f:\n"
                  "    f.write('\\n'.join([os.getcwd()] + sys.argv) + '\\n')\n"
                  "os.rename(tmp, os.path.join(out, 'call.%d' % os.getpid()))\n");
  ScopedEnv pub("PUBLIC", static_cast<const std::string*>(nullptr));
  const std::string folder = u8(root() / "work" / HOSTILE);
  EXPECT_EQ(open_pilmo(ctx(), folder), "");
  auto got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  // Python puts the script's own path first in sys.argv, so the record holds the working folder,
  // the script and then the folder to open. The script runs in its own folder, not in the one it
  // is given.
  EXPECT_EQ(got[0], (Lines{u8(scripts), u8(scripts / "pilmo_app.py"), folder}));
  EXPECT_NE(log_text().find("[pilmo] python3 "), std::string::npos) << log_text();

  // A configured program comes first and gets the folder as its one argument.
  SetUp();
  write_ini("[programs]\npilmo = " + recorder() + "\n");
  EXPECT_EQ(open_pilmo(ctx(), folder), "");
  got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  // A configured program is likewise started in the folder it lies in, here bin, and not in the
  // folder passed to it.
  EXPECT_EQ(got[0], (Lines{u8(root() / "bin"), folder}));
  EXPECT_FALSE(marker_made());
  // The root is shared by the suite, so the script folder is removed to keep later tests from
  // finding it.
  fs::remove_all(scripts);
}

TEST_F(OpenItems, PilmoThatCannotStartIsReported) {
  const fs::path not_a_program = root() / "work/pilmo-not-executable";
  write_bytes(not_a_program, "data\n");
  write_ini("[programs]\npilmo = " + u8(not_a_program) + "\n");
  const std::string answer = open_pilmo(ctx(), "/tmp");
  // Only the start of the message is compared, because the error text after it comes from the
  // system.
  EXPECT_TRUE(answer.starts_with("ピルモを起動できません: ")) << answer;
}

TEST_F(OpenItems, TerminalStartsInTheFolderWithoutItsNameAsCommandText) {
  const fs::path folder = root() / "work/t & $(touch marker)";
  fs::create_directories(folder);
  ScopedEnv terminal("TERMINAL", recorder());
  EXPECT_EQ(reveal_terminal(u8(folder)), "");
  const auto got = calls(1);
  ASSERT_EQ(got.size(), 1u);
  // The record must consist of the working folder alone. Any argument, even the correctly quoted
  // folder name, would add an element and fail.
  EXPECT_EQ(got[0], Lines{u8(folder)});
  EXPECT_FALSE(marker_made());
}

TEST_F(OpenItems, BridgeMethodsAnswerMessagesAndSurviveBadArguments) {
  Bridge bridge;
  register_open_methods(bridge, ctx());
  for (const char* name :
       {"open_item", "open_in_editor", "open_pilmo", "run_tool", "reveal_terminal", "open_ini"})
    EXPECT_TRUE(bridge.has(name)) << name;
  // SetUp removed the settings file, so this asks to open one that does not exist; for the same
  // reason index 0 below matches no tool.
  EXPECT_EQ(bridge.call("open_ini", json::array()).value, "ini がありません");
  EXPECT_EQ(bridge.call("run_tool", json::array({0, json::array(), ""})).value,
            "設定が変わっています。［設定を読み直す］を押してください");
  // Wrong types, a text as the index and a number in place of the list of paths, must come back as
  // an outcome of their own kind and not as an exception.
  EXPECT_EQ(bridge.call("run_tool", json::array({"x", 5})).kind, CallOutcome::Kind::bad_arguments);
  EXPECT_EQ(bridge.call("open_in_editor", json::array({42})).kind,
            CallOutcome::Kind::bad_arguments);
}

}  // namespace
}  // namespace zelmo
