#include "feedback/feedback_send.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "feedback/curl_session.h"
#include "feedback/delivery_error.h"
#include "feedback/desktop_mail.h"
#include "feedback/feedback.h"
#include "feedback/http_post.h"
#include "feedback/mime_message.h"
#include "feedback/smtp_transport.h"
#include "feedback/system_proxy.h"
#include "support/http_endpoint.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;
using testing::HttpEndpoint;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

const std::string DRAFT_NOTE_TAIL =
    "。内容を確かめて送信してください。／窓が出てこないときは、この下書きを直接開いてください: ";

json report(json targets) {
  return {{"kind", "不具合"},
          {"title", "保存できない"},
          {"body", "押しても\n何も起きない\n"},
          {"targets", std::move(targets)}};
}

json picture(const std::string& name) {
  return {{"name", name}, {"data", "data:image/png;base64,iVBORw0KGgo="}};
}

// A program folder of its own with feedback.ini, the saved copies in it, and
// the draft's opening recorded instead of starting a mail program.
class Delivering : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    fs::create_directories(here_ / "_internal");
    use_context(AppContext(here_.path()));
    _use_desktop_for_tests(
        [this](const fs::path& path) {
          opened_.push_back(path);
          if (open_failure_) throw DeliveryError("起動", *open_failure_);
          return route_;
        },
        [](std::string_view ext) { return ext == ".eml" ? "thunderbird.exe" : ""; });
  }
  void TearDown() override {
    _use_desktop_for_tests(nullptr, nullptr);
    reset_settings();
  }

  void write_ini(const std::string& lines) {
    write_bytes(here_ / "feedback.ini",
                "[settings]\nsave_dir = " + path_to_utf8(copies()) + "\n" + lines);
  }
  fs::path copies() const { return here_ / "copies"; }

  TempDir here_;
  // Loopback must never go through a proxy a developer's shell may name.
  ScopedEnv no_proxy_{"no_proxy", std::string("127.0.0.1,localhost")};
  std::vector<fs::path> opened_;
  std::string route_;
  std::optional<std::string> open_failure_;
};

TEST_F(Delivering, ValidationAnswersFirstFailureAndWritesNothing) {
  struct Case {
    const char* name;
    const char* ini;
    json payload;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no target by the settings", "send_mail = no\nsend_teams = いいえ\n", json::object(),
       "送り先が選ばれていません"},
      {"no target ticked",
       "",
       {{"targets", {{"mail", false}, {"teams", false}}}},
       "送り先が選ばれていません"},
      {"targets before title",
       "send_mail = no\nsend_teams = no\n",
       {{"body", "b"}},
       "送り先が選ばれていません"},
      {"no payload at all", "", nullptr, "標題を入れてください"},
      {"blank title",
       "",
       {{"title", " 　"}, {"body", ""}, {"targets", {{"mail", true}}}},
       "標題を入れてください"},
      {"blank body",
       "",
       {{"title", "t"}, {"body", " \n　\t"}, {"targets", {{"teams", true}}}},
       "本文を入れてください"},
  };
  for (const Case& c : cases) {
    write_ini(std::string("mail_to = a@example.jp\n") + c.ini);
    EXPECT_EQ(send(c.payload), json({{"ok", false}, {"message", c.message}})) << c.name;
    EXPECT_FALSE(fs::exists(copies())) << c.name;
    EXPECT_TRUE(opened_.empty()) << c.name;
  }
}

TEST_F(Delivering, MailWithoutRecipientStillTriesTeams) {
  HttpEndpoint teams(200, "1");
  write_ini("teams_url = " + teams.url() + "\n");
  const json r = send(report({{"mail", true}, {"teams", true}}));

  EXPECT_EQ(r["ok"], false);
  EXPECT_EQ(r["subject"], "[不具合] " + app_name() + " 保存できない");
  EXPECT_EQ(r["mail"], json({{"ok", false},
                             {"message", "宛先が設定されていません（feedback.ini の mail_to）"}}));
  EXPECT_EQ(r["teams"], json({{"ok", true}, {"message", "Teams へ投稿しました（adaptive）"}}));
  const std::string folder = r["folder"];
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(path_from_utf8(folder) / path_from_utf8("本文.txt")));
  EXPECT_EQ(r["message"],
            "宛先が設定されていません（feedback.ini の mail_to）\n"
            "Teams へ投稿しました（adaptive）\n控え: " +
                folder);

  const auto requests = teams.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_EQ(requests[0].user_agent, "ZelmoFeedback/1.2");
  for (unsigned char c : requests[0].body) ASSERT_LT(c, 0x80) << requests[0].body;
  const json sent = json::parse(requests[0].body);
  EXPECT_EQ(sent["attachments"][0]["content"]["body"][0]["text"], r["subject"]);
  EXPECT_EQ(sent["attachments"][0]["content"]["body"][2]["text"], "押しても\n\n何も起きない");
}

TEST_F(Delivering, TeamsOnlyTellsHowManyPicturesWentWithTheCopy) {
  HttpEndpoint teams(202, "");
  write_ini("mail_to = a@example.jp\nteams_format = text\nteams_url = " + teams.url() + "\n");
  json payload = report({{"mail", false}, {"teams", true}});
  payload["images"] = {picture("a.png"), picture("b.png"), picture("c.png")};
  const json r = send(payload);

  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["images"], 3);
  EXPECT_FALSE(r.contains("mail"));
  EXPECT_EQ(r["teams"]["message"], "Teams へ投稿しました（text）");
  EXPECT_TRUE(opened_.empty());
  const auto requests = teams.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string text = json::parse(requests[0].body)["text"];
  EXPECT_TRUE(text.ends_with("何も起きない\n\n（画像 3 枚はメールに添付しています）")) << text;
}

TEST_F(Delivering, RefusedTeamsAnswerShowsStatusAndAtMost400Bytes) {
  // 399 bytes, then a character the 400-byte cut splits, then more.
  const std::string body = std::string(399, 'x') + "あ" + std::string(600, 'y');
  HttpEndpoint teams(400, body);
  write_ini("teams_url = " + teams.url() + "\n");
  const Delivery d = [&] {
    reload_config();
    return send_teams(report({}), std::string("件名"), 0);
  }();
  EXPECT_FALSE(d.ok);
  const std::string head = "Teams へ送れません（HTTP 400）" + std::string(399, 'x');
  ASSERT_TRUE(d.message.starts_with(head)) << d.message;
  EXPECT_EQ(d.message.substr(head.size()), "\xEF\xBF\xBD");
  EXPECT_TRUE(is_valid_utf8(d.message));
}

TEST_F(Delivering, TeamsFailuresNameTheirKind) {
  // A port nothing listens on any more.
  int closed_port = 0;
  {
    HttpEndpoint gone(200, "");
    closed_port = gone.port();
  }
  write_ini("teams_url = http://127.0.0.1:" + std::to_string(closed_port) + "/hook\n");
  reload_config();
  const Delivery refused = send_teams(report({}));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.message.starts_with("Teams へ送れません: 接続: ")) << refused.message;

  write_ini("teams_url = file:///etc/passwd\n");
  reload_config();
  const Delivery foreign = send_teams(report({}));
  EXPECT_TRUE(foreign.message.starts_with("Teams へ送れません: アドレス: ")) << foreign.message;

  write_ini("");
  reload_config();
  EXPECT_EQ(send_teams(report({})).message,
            "Teams の URL が設定されていません（feedback.ini の teams_url）");

  // An endpoint that never answers within the (shortened) limit.
  HttpEndpoint silent(200, "", std::chrono::seconds(60));
  HttpPost post{silent.url(), "{}", "application/json", "t/1", "", "", 1};
  try {
    http_post(post);
    ADD_FAILURE() << "no time-out";
  } catch (const DeliveryError& e) {
    EXPECT_EQ(e.kind(), "時間切れ") << e.what();
  }
}

TEST_F(Delivering, ProxySettingCarriesTheTeamsRequest) {
  HttpEndpoint proxy(200, "1");
  write_ini("teams_url = http://teams.invalid/webhookb2/abc\nproxy = " +
            std::string("http://127.0.0.1:") + std::to_string(proxy.port()) + "\n");
  reload_config();
  const Delivery d = send_teams(report({}));
  EXPECT_TRUE(d.ok) << d.message;
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "http://teams.invalid/webhookb2/abc");
}

TEST_F(Delivering, DraftFileGoesIntoTheSavedCopyAndIsOpened) {
  struct Case {
    const char* method;
    const char* route;  // what the desktop's opening answered
    const char* shown;  // how the message names it
  };
  // Outlook is not there, so the default method falls back without a word.
  const std::vector<Case> cases = {{"ファイル", "", ""},
                                   {"下書き", "explorer 経由", "／explorer 経由"}};
  for (const Case& c : cases) {
    opened_.clear();
    route_ = c.route;
    write_ini(std::string("mail_method = ") + c.method +
              "\nmail_to = 宛先 <to@example.jp>\nmail_cc = cc@example.jp\n"
              "mail_from = from@example.jp\n");
    json payload = report({{"mail", true}, {"teams", false}});
    payload["images"] = {picture("画面.png")};
    const json r = send(payload);

    ASSERT_EQ(r["ok"], true) << r.dump();
    const fs::path draft =
        path_from_utf8(r["folder"].get<std::string>()) / path_from_utf8("問合せ.eml");
    ASSERT_EQ(opened_, std::vector<fs::path>{draft}) << c.method;
    EXPECT_EQ(r["mail"]["message"], "メールの下書きを開きました（thunderbird.exe）" +
                                        std::string(c.shown) + DRAFT_NOTE_TAIL +
                                        path_to_utf8(draft));
    const std::string bytes = read_bytes(draft);
    EXPECT_NE(bytes.find("\r\nX-Unsent: 1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nFrom: from@example.jp\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nCc: cc@example.jp\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Content-Disposition: attachment"), std::string::npos);
  }
}

TEST_F(Delivering, DraftFileFailuresReachTheMailAnswer) {
  write_ini("mail_method = eml\nmail_to = to@example.jp\n");
  open_failure_ = "関連付けがありません";
  const json r = send(report({{"mail", true}, {"teams", false}}));
  EXPECT_EQ(r["ok"], false);
  const fs::path draft =
      path_from_utf8(r["folder"].get<std::string>()) / path_from_utf8("問合せ.eml");
  EXPECT_EQ(r["mail"]["message"],
            "メールを送れません: 下書き: 下書きを開けません（関連付けがありま"
            "せん）\n作った下書き: " +
                path_to_utf8(draft));
  EXPECT_TRUE(fs::exists(draft));

  // No folder can be made where a file stands: neither the copy nor the draft.
  write_bytes(here_ / "blocked", "not a folder");
  write_bytes(here_ / "feedback.ini",
              "[settings]\nmail_method = eml\nmail_to = to@example.jp\n"
              "save_dir = " +
                  path_to_utf8(here_ / "blocked") + "\n");
  open_failure_.reset();
  opened_.clear();
  const json blocked = send(report({{"mail", true}, {"teams", false}}));
  EXPECT_EQ(blocked["folder"], "");
  EXPECT_EQ(blocked["notes"], json({"控えを残せませんでした"}));
  const std::string mail = blocked["mail"]["message"];
  EXPECT_TRUE(mail.starts_with("メールを送れません: 下書き: 下書きファイルを作れません: ")) << mail;
  EXPECT_TRUE(blocked["message"].get<std::string>().ends_with("\n控えを残せませんでした"));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(Delivering, SmtpWithoutServer) {
  write_ini("mail_method = smtp\nmail_to = to@example.jp\n");
  const json r = send(report({{"mail", true}, {"teams", false}}));
  EXPECT_EQ(r["mail"]["message"],
            "メールを送れません: 設定: SMTP サーバが設定されていません（feedback.ini の "
            "smtp_server）");
}

// The Windows opening's rule, with the shell's answers made up.
TEST(ShellOpenRoute, FallsBackToExplorer) {
  struct Case {
    ShellAttempt attempt;
    const char* start_error;
    const char* route;    // null: fails
    const char* failure;  // text of the failure
    bool explorer_started;
  };
  const std::vector<Case> cases = {
      {{true, 42, ""}, "", "", "", false},
      {{true, 33, ""}, "", "", "", false},
      {{true, 32, ""}, "", "explorer 経由", "", true},
      {{true, 31, ""}, "", "explorer 経由", "", true},
      {{false, 0, ""}, "", "explorer 経由", "", true},
      {{true, 2, ""}, "見つかりません", nullptr, "見つかりません／ShellExecute の戻り 2", true},
      {{false, 0, ""}, "見つかりません", nullptr, "見つかりません／ShellExecute の戻り 0", true},
      {{true, 0, "COM: 失敗"}, "拒否", nullptr, "拒否／ShellExecute の戻り 0／COM: 失敗", true},
  };
  for (const Case& c : cases) {
    bool started = false;
    auto explorer = [&] {
      started = true;
      return std::string(c.start_error);
    };
    if (c.route != nullptr) {
      EXPECT_EQ(shell_open_route(c.attempt, explorer), c.route) << c.attempt.value;
    } else {
      try {
        shell_open_route(c.attempt, explorer);
        ADD_FAILURE() << "no failure for " << c.failure;
      } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), c.failure);
      }
    }
    EXPECT_EQ(started, c.explorer_started) << c.attempt.value;
  }
}

TEST(SmtpSettings, SecurityPortAndAddress) {
  const std::vector<std::pair<const char*, SmtpSecurity>> security = {
      {"SSL", SmtpSecurity::smtps},         {" smtps ", SmtpSecurity::smtps},
      {"STARTTLS", SmtpSecurity::starttls}, {"tls", SmtpSecurity::starttls},
      {"なし", SmtpSecurity::none},         {"", SmtpSecurity::none}};
  for (const auto& [text, want] : security) EXPECT_EQ(smtp_security_of(text), want) << text;

  const std::vector<std::pair<const char*, int>> ports = {
      {"587", 587}, {" 465 ", 465}, {"", 25}, {"abc", 25}, {"25x", 25}};
  for (const auto& [text, want] : ports) EXPECT_EQ(smtp_port_of(text), want) << text;

  // SSL with the port left empty: SMTPS on 25, as written.
  EXPECT_EQ(smtp_url("mail.example.jp", smtp_port_of(""), smtp_security_of("SSL")),
            "smtps://mail.example.jp:25");
  EXPECT_EQ(smtp_url(" 192.0.2.1 ", 587, SmtpSecurity::starttls), "smtp://192.0.2.1:587");
  EXPECT_EQ(smtp_url("::1", 25, SmtpSecurity::none), "smtp://[::1]:25");
  EXPECT_EQ(smtp_url("[::1]", 25, SmtpSecurity::none), "smtp://[::1]:25");
  for (const char* bad : {"", "mail.example.jp/evil", "user:pw@host", "host?x", "a b", "h#f"}) {
    EXPECT_THROW(smtp_url(bad, 25, SmtpSecurity::none), DeliveryError) << bad;
  }
}

TEST(SmtpSettings, EnvelopeAddresses) {
  EXPECT_EQ(envelope_addresses("山田 <a@example.jp>, \"B, C\" <b@example.jp>,, c@example.jp "),
            (std::vector<std::string>{"a@example.jp", "b@example.jp", "c@example.jp"}));
  EXPECT_TRUE(envelope_addresses(" , ").empty());
}

TEST(CurlText, FailureTextNeverHoldsTheSecret) {
  EXPECT_EQ(curl_failure_text(67, "Login denied for pw-S3cret here", "pw-S3cret"),
            "Login denied for **** here");
  EXPECT_EQ(curl_failure_text(28, "", ""), "Timeout was reached");
}

TEST(SystemProxy, InternetSettingsRules) {
  struct Case {
    const char* list;
    const char* scheme;
    const char* proxy;
  };
  const std::vector<Case> cases = {
      {"proxy.corp:8080", "https", "proxy.corp:8080"},
      {"http=h1:80;https=h2:443", "https", "h2:443"},
      {"HTTP=h1:80 https=h2:443", "http", "h1:80"},
      {"http=h1:80", "https", ""},
      {"ftp=f:21;any:3128", "https", "any:3128"},
      {"", "http", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(proxy_for_scheme(c.list, c.scheme), c.proxy) << c.list;
  EXPECT_EQ(no_proxy_of("*.corp.example;intra; <local>;10.*"), ".corp.example,intra");
}

}  // namespace
}  // namespace zelmo::feedback
