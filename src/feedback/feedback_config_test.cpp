#include "feedback/feedback_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

Settings load_text(const TempDir& dir, std::string_view text) {
  fs::path file = dir / "feedback.ini";
  write_bytes(file, text);
  return _load_config(file);
}

TEST(FeedbackConfig, TheCopyBesideTheProgramWinsOverTheShippedOne) {
  struct Case {
    const char* name;
    bool here;
    bool bundle;
    const char* expected_folder;
  };
  for (const Case& c :
       {Case{"both", true, true, "here"}, Case{"shipped only", false, true, "bundle"},
        Case{"neither", false, false, "here"}}) {
    TempDir dir;
    fs::create_directories(dir / "here");
    fs::create_directories(dir / "bundle");
    if (c.here) write_bytes(dir / "here" / "feedback.ini", "[settings]\n");
    if (c.bundle) write_bytes(dir / "bundle" / "feedback.ini", "[settings]\n");
    AppContext context(dir / "here", dir / "bundle");
    EXPECT_EQ(config_path(context), dir / c.expected_folder / "feedback.ini") << c.name;
  }
}

TEST(FeedbackConfig, TextIsUtf8WithOrWithoutMarkElseCp932ElseUnreadable) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string mail_to;  // expected
    std::string state_prefix;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "[設定]\n宛先 = 窓口@example.jp\n", "窓口@example.jp", "読み込みました: "},
      {"UTF-8 with mark", "\xEF\xBB\xBF[settings]\nmail_to = a@example.jp\n", "a@example.jp",
       "読み込みました: "},
      // [設定] / 宛先 = 窓口 in code page 932.
      {"CP932", "[\x90\xdd\x92\xe8]\n\x88\xb6\x90\xe6 = \x91\x8b\x8c\xfb\n", "窓口",
       "読み込みました: "},
      {"neither", "[settings]\nmail_to = \x81\x7f\xff\n", "", "読めませんでした: "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Settings s = load_text(dir, c.bytes);
    EXPECT_EQ(s.mail_to, c.mail_to) << c.name;
    EXPECT_EQ(s.state, c.state_prefix + path_to_utf8(dir / "feedback.ini")) << c.name;
  }
}

TEST(FeedbackConfig, FileThatCannotBeOpenedIsUnreadable) {
  TempDir dir;
  fs::create_directories(dir / "feedback.ini");
  EXPECT_EQ(_load_config(dir / "feedback.ini").state,
            "読めませんでした: " + path_to_utf8(dir / "feedback.ini"));
}

TEST(FeedbackConfig, MissingFileKeepsEveryDefault) {
  TempDir dir;
  Settings s = _load_config(dir / "feedback.ini");
  EXPECT_EQ(s.state, "見つかりません（既定値で動作）: " + path_to_utf8(dir / "feedback.ini"));
  EXPECT_EQ(s.mail_method, "下書き");
  EXPECT_EQ(s.mail_subject, "[{種別}] {アプリ}{版} {標題}");
  EXPECT_EQ(s.smtp_port, "25");
  EXPECT_EQ(s.smtp_security, "なし");
  EXPECT_EQ(s.teams_format, "自動");
  EXPECT_EQ(s.send_mail, "はい");
  EXPECT_EQ(s.send_teams, "はい");
  EXPECT_EQ(s.mail_to, "");
  EXPECT_EQ(s.smtp_password, "");
}

TEST(FeedbackConfig, SectionsAliasesAndQuotesDecideAsWritten) {
  struct Case {
    const char* name;
    const char* text;
    std::string Settings::*field;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"alias in the last section, double quotes", "[問合せ]\n宛先 = \"help@example.jp\"\n",
       &Settings::mail_to, "help@example.jp"},
      {"each setting from its own section",
       "[settings]\nmail_cc = cc@example.jp\n[設定]\nmail_to = to@example.jp\n", &Settings::mail_to,
       "to@example.jp"},
      {"each setting from its own section (cc)",
       "[settings]\nmail_cc = cc@example.jp\n[設定]\nmail_to = to@example.jp\n", &Settings::mail_cc,
       "cc@example.jp"},
      {"key wins over its alias", "[settings]\n写し = alias@example.jp\nmail_cc = key@example.jp\n",
       &Settings::mail_cc, "key@example.jp"},
      {"aliases in table order", "[settings]\nWebhookURL = https://c/\nWebhook = https://b/\n",
       &Settings::teams_url, "https://b/"},
      {"earlier section wins",
       "[feedback]\nmail_to = late@example.jp\n[Settings]\nmail_to = early@example.jp\n",
       &Settings::mail_to, "early@example.jp"},
      {"section names keep their case",
       "[SETTINGS]\nmail_to = upper@example.jp\n[sEttings]\nmail_to = x\n", &Settings::mail_to,
       "upper@example.jp"},
      {"key names keep their case", "[settings]\ncc = lower@example.jp\n", &Settings::mail_cc, ""},
      {"colon as separator", "[settings]\nsmtp_port: 587\n", &Settings::smtp_port, "587"},
      {"single quotes inside double", "[settings]\nmail_from = \"'me@example.jp'\"\n",
       &Settings::mail_from, "me@example.jp"},
      {"blanks around", "[settings]\n\tmail_from =   　me@example.jp  \r\n", &Settings::mail_from,
       "me@example.jp"},
      {"comments", "# note\n[settings]\n; mail_to = no@example.jp\n", &Settings::mail_to, ""},
      {"percent in an address", "[settings]\nteams_url = https://example.com/a%20b?sig=x%2Fy\n",
       &Settings::teams_url, "https://example.com/a%20b?sig=x%2Fy"},
      {"percent in a password", "[settings]\nsmtp_password = p%(user)s%%q%\n",
       &Settings::smtp_password, "p%(user)s%%q%"},
      {"unknown sections are not searched", "[other]\nmail_to = x@example.jp\n", &Settings::mail_to,
       ""},
      {"empty value", "[settings]\nmail_subject =\n", &Settings::mail_subject, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Settings s = load_text(dir, c.text);
    EXPECT_EQ(s.*c.field, c.expected) << c.name;
    EXPECT_TRUE(s.state.starts_with("読み込みました: ")) << c.name << ": " << s.state;
  }
}

TEST(FeedbackConfig, MalformedFileKeepsDefaultsAndNamesTheLineButNotItsText) {
  struct Case {
    const char* name;
    const char* text;
    const char* state;
  };
  const std::vector<Case> cases = {
      {"value before any section", "smtp_password = Zq7#secret\n[settings]\n",
       "読み込みに失敗しました（既定値で動作）: 最初のセクションより前に値があります（1 行目）"},
      {"section twice", "[settings]\nmail_to = a\n\n[settings]\n",
       "読み込みに失敗しました（既定値で動作）: 同じセクションが二度あります（4 行目）"},
      {"key twice",
       "[settings]\nmail_to = a\nsmtp_password = Zq7#secret\nsmtp_password = Zq7#secret\n",
       "読み込みに失敗しました（既定値で動作）: 同じキーが二度あります（4 行目）"},
      {"no separator", "[settings]\nmail_to = a\nZq7#secret\n",
       "読み込みに失敗しました（既定値で動作）: 「=」も「:」もない行があります（3 行目）"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Settings s = load_text(dir, c.text);
    EXPECT_EQ(s.state, c.state) << c.name;
    EXPECT_EQ(s.mail_to, "") << c.name;
    EXPECT_EQ(s.smtp_password, "") << c.name;
  }
}

TEST(FeedbackConfig, YesNoWordsAndTheCallersDefault) {
  for (const char* yes : {"はい", "する", "yes", "Y", " TRUE ", "on", "1"}) {
    EXPECT_TRUE(_as_bool(yes, false)) << yes;
  }
  for (const char* no : {"いいえ", "しない", "No", "n", "false", "OFF", "0"}) {
    EXPECT_FALSE(_as_bool(no, true)) << no;
  }
  for (const char* other : {"", "maybe", "2"}) {
    EXPECT_TRUE(_as_bool(other, true)) << other;
    EXPECT_FALSE(_as_bool(other, false)) << other;
  }
}

TEST(FeedbackConfig, MailMethodWords) {
  struct Case {
    const char* setting;
    const char* method;
  };
  for (const Case& c : {Case{"smtp", "smtp"}, Case{" SMTP ", "smtp"}, Case{"直接", "smtp"},
                        Case{"直接送信", "smtp"}, Case{"送信", "smtp"}, Case{"eml", "eml"},
                        Case{"ファイル", "eml"}, Case{"下書きファイル", "eml"},
                        Case{"下書き", "draft"}, Case{"", "draft"}, Case{"outlook", "draft"}}) {
    EXPECT_EQ(_mail_method(c.setting), c.method) << c.setting;
  }
}

TEST(FeedbackConfig, HostOfAnAddressGivesNothingElse) {
  struct Case {
    const char* url;
    const char* host;
  };
  for (const Case& c : {
           Case{"https://example.webhook.office.com/webhookb2/abc", "example.webhook.office.com"},
           Case{"HTTP://Host.example:8080/x", "Host.example:8080"},
           Case{"https://prod.logic.azure.com?sig=SECRET", "prod.logic.azure.com"},
           Case{"https://user:SECRET@host.example/x", "host.example"},
           Case{"https://host.example", "host.example"},
           Case{"ftp://host.example/x", ""},
           Case{"host.example/x", ""},
           Case{"", ""},
       }) {
    EXPECT_EQ(_host_of(c.url), c.host) << c.url;
  }
}

}  // namespace
}  // namespace zelmo::feedback
