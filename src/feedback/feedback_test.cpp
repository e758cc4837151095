/*
 * Tests the feedback module through its public answers: what info and setup report, which subject
 * and body are composed, and where copies go. A test usually writes a feedback.ini into a
 * temporary program folder, makes the module read it, and compares the result. Settings are shared
 * by the whole process, so the fixture resets them around each test. Values stay in memory after
 * the first read; info and reload_config read the file again, and tests that change it rely on
 * that.
 */
#include "feedback/feedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base64.h"
#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// Distinct enough that finding it in the collected text can only mean that it leaked.
const std::string PASSWORD = "Pw%Zq7!kXr_9unique";

// Gives each test an empty program folder of its own. The reset at the start drops what earlier
// code left behind, and the one at the end runs before the temporary folder is destroyed, so later
// tests do not inherit settings from it.
class Feedback : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    fs::create_directories(here_ / "_internal");
    use_context(AppContext(here_.path()));
  }
  void TearDown() override { reset_settings(); }

  // Replaces the whole file but does not make the module read it.
  void write_ini(std::string_view text) { write_bytes(here_ / "feedback.ini", text); }

  TempDir here_;
};

TEST_F(Feedback, NoSettingsFileAnywhere) {
  json r = info();
  // With no file in either place, the path reported is the one beside the program, not the one in
  // _internal.
  EXPECT_EQ(r["config_state"],
            "見つかりません（既定値で動作）: " + path_to_utf8(here_ / "feedback.ini"));
  EXPECT_EQ(r["config"], path_to_utf8(here_ / "feedback.ini"));
  EXPECT_EQ(r["mail_ready"], false);
  EXPECT_EQ(r["mail_reason"], "宛先（mail_to）が未設定です");
  EXPECT_EQ(r["teams_ready"], false);
  EXPECT_EQ(r["send_mail"], false);
  EXPECT_EQ(r["send_teams"], false);
  EXPECT_EQ(r["mail_method"], "draft");
  EXPECT_EQ(r["mail_method_label"], "下書きを開く");
  EXPECT_EQ(r["module"], "1.2");
  EXPECT_EQ(r["kinds"], json({"問合せ", "要望", "不具合"}));
  EXPECT_EQ(r["templates"].size(), 3u);
  EXPECT_EQ(r["labels"].size(), 5u);
}

// A default tick needs both a usable setup and no refusal in the settings. SMTP without a server
// is not ready, so send_mail is off although nobody switched it off; with "しない" mail is ready but
// still unticked. In the last case a Teams address is present and send_teams = no wins over it.
TEST_F(Feedback, ReadinessAndDefaultTicks) {
  struct Case {
    const char* name;
    const char* ini;
    bool mail_ready;
    const char* reason;
    bool send_mail;
    bool send_teams;
    const char* method_label;
  };
  const std::vector<Case> cases = {
      {"mail and teams", "[settings]\nmail_to = a@example.jp\nteams_url = https://h.example/x\n",
       true, "", true, true, "下書きを開く"},
      {"send_mail しない", "[settings]\nmail_to = a@example.jp\nsend_mail = しない\n", true, "",
       false, false, "下書きを開く"},
      {"send_mail maybe counts as yes", "[settings]\nmail_to = a@example.jp\nsend_mail = maybe\n",
       true, "", true, false, "下書きを開く"},
      {"smtp without server", "[settings]\nmail_to = a@example.jp\nmail_method = smtp\n", false,
       "SMTP サーバ（smtp_server）が未設定です", false, false, "SMTP で直接送信"},
      {"smtp with server", "[settings]\nmail_to = a\nmail_method = 直接\nsmtp_server = s\n", true,
       "", true, false, "SMTP で直接送信"},
      {"eml",
       "[settings]\nmail_to = a\nmail_method = ファイル\nsend_teams = no\nteams_url = https://x/\n",
       true, "", true, false, "下書きファイルを開く"},
  };
  for (const Case& c : cases) {
    write_ini(c.ini);
    // Reads the file just written; without a fresh read, every case after the first would see the
    // first one's values.
    json r = info();
    EXPECT_EQ(r["mail_ready"], c.mail_ready) << c.name;
    EXPECT_EQ(r["mail_reason"], c.reason) << c.name;
    EXPECT_EQ(r["send_mail"], c.send_mail) << c.name;
    EXPECT_EQ(r["send_teams"], c.send_teams) << c.name;
    EXPECT_EQ(r["mail_method_label"], c.method_label) << c.name;
  }
}

TEST_F(Feedback, SetupKeepsEarlierValuesAndSettingsWin) {
  // Before setup gives a name, it comes from the running program's file.
  EXPECT_TRUE(app_name().starts_with("zelmo_unit_tests")) << "the program's own file name";
  setup("ゼルモ", "1.34.0", "画面 zelmo", {{"設定", "既定"}});
  // Empty arguments mean "no change", so a caller can update the screen alone, as the third call
  // does.
  json r = setup("", "", "", {});
  EXPECT_EQ(r["app"], "ゼルモ");
  EXPECT_EQ(r["version"], "1.34.0");
  EXPECT_EQ(r["screen"], "画面 zelmo");
  // No kind is given in the payload, so the subject shows 問合せ.
  EXPECT_EQ(build_subject({{"title", "保存できない"}}),
            "[問合せ] ゼルモ v1.34.0（画面 zelmo） 保存できない");
  r = setup("", "", "一覧");
  EXPECT_EQ(r["screen"], "一覧");

  // The settings file outranks setup; app_name and app_version follow it once info has read it.
  write_ini("[settings]\napp_name = 社内ツール\napp_version = 9\n");
  r = info();
  EXPECT_EQ(r["app"], "社内ツール");
  EXPECT_EQ(r["version"], "9");
  EXPECT_EQ(app_name(), "社内ツール");
  EXPECT_EQ(app_version(), "9");
}

TEST_F(Feedback, EnvironmentLinesInOrderWithTheExtraLines) {
  setup("ゼルモ", "1", "", {{"設定ファイル", "C:\\zelmo_app.ini"}, {"言語", "ja"}});
  std::vector<std::string> names;
  for (const EnvLine& e : env_lines()) {
    names.push_back(e.name);
    EXPECT_FALSE(e.value.empty()) << e.name;
  }
  // The extra lines go between the fixed ones and the date, in the order they were passed.
  EXPECT_EQ(names, (std::vector<std::string>{"PC名", "ユーザー名", "OS", "実行体", "C++",
                                             "設定ファイル", "言語", "日時"}));
  std::string body = build_body({{"title", "t"}});
  // 言語 is filled with four full-width spaces to six characters, the length of 設定ファイル, so that the
  // colons line up.
  EXPECT_NE(body.find("\n　言語　　　　 : ja\n"), std::string::npos) << body;
  // The second argument leaves the environment section out.
  EXPECT_EQ(build_body({{"title", "t"}}, false).find("＜環境＞"), std::string::npos);
}

TEST_F(Feedback, SavedCopiesFolder) {
  const std::string local = path_to_utf8(here_ / "local");
  ScopedEnv local_app_data("LOCALAPPDATA", local);
  setup("ゼルモ");
  EXPECT_EQ(_save_dir(), here_ / "local" / path_from_utf8("ゼルモ") / "feedback");
  write_ini("[settings]\napp_name = Tool Box 2\n");
  // The settings are passed in freshly read; the new app name then goes through the same cleaning
  // as any folder name, so blanks become "_".
  EXPECT_EQ(_save_dir(reload_config()), here_ / "local" / "Tool_Box_2" / "feedback");

  ScopedEnv place("ZELMO_FB_PLACE", path_to_utf8(here_ / "copies"));
  // Three rules in one value: a known variable is replaced, an unset one stays as written, and "~"
  // is ordinary text when it is not at the start.
  write_ini("[settings]\nsave_dir = ${ZELMO_FB_PLACE}/a/%ZELMO_FB_UNSET%/~\n");
  EXPECT_EQ(path_to_utf8(_save_dir(reload_config())),
            path_to_utf8(here_ / "copies") + "/a/%ZELMO_FB_UNSET%/~");
}

TEST_F(Feedback, SettingsStayInMemoryUntilReloaded) {
  write_ini("[settings]\nmail_subject = 一\n");
  // The first use since the reset loads the file. The second version is then ignored until info
  // reads it.
  EXPECT_EQ(build_subject({}), "一");
  write_ini("[settings]\nmail_subject = 二\n");
  EXPECT_EQ(build_subject({}), "一");
  info();
  EXPECT_EQ(build_subject({}), "二");
}

// The password travels only to the SMTP login: it must not show in any answer,
// composed text or file of the saved copy.
TEST_F(Feedback, PasswordAppearsNowhere) {
  // Puts the password in three places: the SMTP setting, and the user part and the query of the
  // Teams address.
  write_ini(
      "[settings]\nmail_to = a@example.jp\nmail_method = smtp\nsmtp_server = s\n"
      "smtp_user = u\nsmtp_password = " +
      PASSWORD + "\nsave_dir = " + path_to_utf8(here_ / "copies") +
      "\nmail_subject = {種別} {標題} {対象機能}\nteams_url = https://u:" + PASSWORD +
      "@h.example/?sig=" + PASSWORD + "\n");
  json answers = json::array({setup("ゼルモ", "1"), info()});
  // Shows that the password really was read; otherwise the search below would pass without proving
  // anything.
  EXPECT_EQ(reload_config().smtp_password, PASSWORD);
  json payload = {{"kind", "不具合"},
                  {"title", "t"},
                  {"body", "b"},
                  {"images", {{{"name", "a.png"}, {"data", base64_encode("png")}}}}};
  std::string subject = build_subject(payload);
  std::string body = build_body(payload);
  StoreResult stored = _store(payload, subject, body);
  // These must hold before the search, or there would be no saved files to look through.
  ASSERT_FALSE(stored.folder.empty());
  ASSERT_EQ(stored.images.size(), 1u);
  std::string everything = answers.dump() + subject + body;
  for (const std::string& note : stored.notes) everything += note;
  for (const auto& entry : fs::recursive_directory_iterator(here_ / "copies")) {
    // Paths are searched as well as contents, since folder and file names are built from report
    // text.
    everything += path_to_utf8(entry.path());
    if (entry.is_regular_file()) everything += read_bytes(entry.path());
  }
  EXPECT_EQ(everything.find(PASSWORD), std::string::npos);
  // Only the host is shown, without the user part before "@" or the query.
  EXPECT_EQ(answers[1]["teams_host"], "h.example");
}

TEST_F(Feedback, ShippedSettingsFileReadsWithDeliveryOffAndNoSecret) {
  const fs::path shipped = fs::path(ZELMO_SOURCE_DIR) / "resources" / "feedback.ini";
  const std::string text = read_bytes(shipped);
  // Placed only in _internal, so this also covers the second location, used when no file lies
  // beside the program.
  write_bytes(here_ / "_internal" / "feedback.ini", text);
  json r = info();
  EXPECT_EQ(r["config"], path_to_utf8(here_ / "_internal" / "feedback.ini"));
  EXPECT_EQ(r["config_state"],
            "読み込みました: " + path_to_utf8(here_ / "_internal" / "feedback.ini"));
  EXPECT_EQ(r["mail_ready"], false);
  EXPECT_EQ(r["teams_ready"], false);
  Settings s = reload_config();
  EXPECT_EQ(s.smtp_password, "");
  EXPECT_EQ(s.smtp_user, "");
  EXPECT_EQ(s.mail_subject, "[{種別}] {アプリ}{版} {標題}");
}

}  // namespace
}  // namespace zelmo::feedback
