/*
 * Checks the Teams message functions without any network, plus the reading of the mail method
 * setting. Table-driven cases cover the choices made from settings and the facts list, while the
 * payload test builds each shape, serializes it and parses it back, so builder and serializer are
 * tested together. Failure messages in the tables print the inputs, since one loop serves many
 * cases.
 */
#include "feedback/teams_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feedback/feedback_config.h"

namespace zelmo::feedback {
namespace {

// Covers both ways to a shape: by a setting's name, with case and outer blanks ignored, and by the
// host when the setting names none.
TEST(TeamsMessage, ShapeFromSettingAndHost) {
  struct Case {
    const char* setting;
    const char* url;
    const char* shape;
  };
  // The アダプティブ and TEXT rows pair a setting with a classic webhook host to show that the setting
  // wins. "自動" is not a name the function knows; it reaches the host check just as "" and
  // "something else" do.
  const std::vector<Case> cases = {
      {"カード", "https://flow.example/x", "card"},
      {" MessageCard ", "https://flow.example/x", "card"},
      {"コネクタ", "", "card"},
      {"アダプティブ", "https://contoso.webhook.office.com/webhookb2/x", "adaptive"},
      {"Workflows", "", "adaptive"},
      {"ワークフロー", "", "adaptive"},
      {"TEXT", "https://contoso.webhook.office.com/x", "text"},
      {"文字だけ", "", "text"},
      {"テキスト", "", "text"},
      {"自動", "https://contoso.webhook.office.com/webhookb2/abc", "card"},
      {"自動", "HTTPS://Outlook.Office.com/webhook/abc", "card"},
      {"", "https://prod-01.japaneast.logic.azure.com/workflows/x", "adaptive"},
      {"something else", "https://example.jp/hook", "adaptive"},
      {"自動", "not an address", "adaptive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_teams_shape(c.setting, c.url), c.shape) << c.setting << " " << c.url;
  }
}

// Blank settings must give "draft", and case and outer blanks must not matter, as " SMTP " shows.
TEST(TeamsMessage, MailMethodFromSetting) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"smtp", "smtp"},    {" SMTP ", "smtp"},   {"直接", "smtp"},    {"直接送信", "smtp"},
      {"送信", "smtp"},    {"eml", "eml"},       {"ファイル", "eml"}, {"下書きファイル", "eml"},
      {"下書き", "draft"}, {"outlook", "draft"}, {"", "draft"},
  };
  for (const auto& [setting, method] : cases) EXPECT_EQ(_mail_method(setting), method) << setting;
}

TEST(TeamsMessage, FactsCarryVersionRulesAndEnvironment) {
  // The lines are deliberately out of the order expected below, and "OS" is there to show that a
  // name not asked for is skipped.
  const std::vector<EnvLine> env = {
      {"日時", "2026/11/02 12:35:59"}, {"OS", "Linux"}, {"PC名", "PC-01"}, {"ユーザー名", "山田"}};
  struct Case {
    Fields fields;
    std::string app;
    std::string feature;
  };
  // The three versions take the three paths: one that starts with "v" gets only a blank before it,
  // "1.34.0" gains " v", and an empty one adds nothing, not even a blank. The first row also
  // leaves the feature empty to get its placeholder.
  const std::vector<Case> cases = {
      {{"問合せ", "ゼルモ", "v2.0（画面 zelmo）", "", "t"},
       "ゼルモ v2.0（画面 zelmo）",
       "（未記入）"},
      {{"要望", "ゼルモ", "1.34.0", "検索", "t"}, "ゼルモ v1.34.0", "検索"},
      {{"不具合", "ゼルモ", "", "一覧", "t"}, "ゼルモ", "一覧"},
  };
  for (const Case& c : cases) {
    const std::vector<Fact> facts = teams_facts(c.fields, env);
    // Three facts come from the fields and three from `env`. This must be an ASSERT, as the lines
    // below index up to facts[5].
    ASSERT_EQ(facts.size(), 6u);
    EXPECT_EQ(facts[0].name, "種別");
    EXPECT_EQ(facts[0].value, c.fields.kind);
    EXPECT_EQ(facts[1].name, "アプリ");
    EXPECT_EQ(facts[1].value, c.app);
    EXPECT_EQ(facts[2].name, "対象機能");
    EXPECT_EQ(facts[2].value, c.feature);
    // The environment's order is not the facts' order.
    EXPECT_EQ(facts[3].name + "=" + facts[3].value, "PC名=PC-01");
    EXPECT_EQ(facts[4].name + "=" + facts[4].value, "ユーザー名=山田");
    EXPECT_EQ(facts[5].name + "=" + facts[5].value, "日時=2026/11/02 12:35:59");
  }
  // Lines that could not be found are left out.
  EXPECT_EQ(teams_facts({"問合せ", "a", "", "", ""}, {}).size(), 3u);
}

TEST(TeamsMessage, TextWithPicturesNote) {
  // The body ends in a mix of newlines and blanks, all of which must go, while the newline between
  // the two lines stays.
  const json payload = {{"body", "一行目\n二行目\n\n  \n"}};
  EXPECT_EQ(teams_text(payload, 0), "一行目\n二行目");
  // The note is set off by exactly one blank line, because the trailing blanks are cut before it
  // is added.
  EXPECT_EQ(teams_text(payload, 3), "一行目\n二行目\n\n（画像 3 枚はメールに添付しています）");
}

// Each shape as the service reads it: the text sent parsed back.
TEST(TeamsMessage, PayloadOfEachShape) {
  const std::vector<Fact> facts = {{"種別", "不具合"}, {"アプリ", "ゼルモ v2.0（画面 zelmo）"}};
  // Holds all five characters the HTML escaping handles and one newline, so a single text checks
  // escaping and line breaks for the card.
  const std::string text = "<b>\"A\" & 'B'</b>\n二行目";
  const std::string subject = "[不具合] ゼルモ v2.0 保存できない";

  const std::string sent_text = teams_json_text(_teams_payload("text", subject, facts, text));
  // The loop variable is unsigned because, where char is signed, bytes from 0x80 up would be
  // negative and pass the check.
  for (unsigned char c : sent_text) ASSERT_LT(c, 0x80) << sent_text;
  // These are the escapes of 不具合 from the subject, in the lower-case hex the serializer writes.
  EXPECT_NE(sent_text.find("\\u4e0d\\u5177\\u5408"), std::string::npos) << sent_text;
  // Comparing the whole object also proves that the text shape carries no facts and leaves the
  // characters of the text unescaped after parsing.
  EXPECT_EQ(json::parse(sent_text), json({{"text", subject + "\n\n" + text}}));

  const json card = json::parse(teams_json_text(_teams_payload("card", subject, facts, text)));
  std::vector<std::string> keys;
  // Collects the keys as parsed, so the comparison covers their order as well as their names.
  for (const auto& [k, v] : card.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"@type", "@context", "themeColor", "summary", "title",
                                            "sections"}));
  EXPECT_EQ(card["@type"], "MessageCard");
  EXPECT_EQ(card["@context"], "https://schema.org/extensions");
  EXPECT_EQ(card["themeColor"], "1A3A63");
  EXPECT_EQ(card["summary"], subject);
  EXPECT_EQ(card["title"], subject);
  ASSERT_EQ(card["sections"].size(), 1u);
  EXPECT_EQ(card["sections"][0]["facts"], json::parse(R"([{"name":"種別","value":"不具合"},
                            {"name":"アプリ","value":"ゼルモ v2.0（画面 zelmo）"}])"));
  // The user's own tags arrive escaped, while the "<br>" that replaced the newline stays a real
  // tag.
  EXPECT_EQ(card["sections"][0]["text"],
            "&lt;b&gt;&quot;A&quot; &amp; &#x27;B&#x27;&lt;/b&gt;<br>二行目");

  // This text has both a single and a double newline, to show that each newline is doubled on its
  // own: one becomes two and two become four.
  const json adaptive =
      json::parse(teams_json_text(_teams_payload("adaptive", subject, facts, "a\nb\n\nc")));
  EXPECT_EQ(adaptive["type"], "message");
  ASSERT_EQ(adaptive["attachments"].size(), 1u);
  const json& att = adaptive["attachments"][0];
  EXPECT_EQ(att["contentType"], "application/vnd.microsoft.card.adaptive");
  // The member must be present and null; leaving it out would fail here. Testing contains first
  // also keeps the const lookup valid.
  EXPECT_TRUE(att.contains("contentUrl") && att["contentUrl"].is_null());
  const json& content = att["content"];
  EXPECT_EQ(content["$schema"], "http://adaptivecards.io/schemas/adaptive-card.json");
  EXPECT_EQ(content["type"], "AdaptiveCard");
  EXPECT_EQ(content["version"], "1.4");
  ASSERT_EQ(content["body"].size(), 3u);
  EXPECT_EQ(content["body"][0], json::parse(R"({"type":"TextBlock","size":"Medium",
      "weight":"Bolder","text":")" + subject +
                                            R"(","wrap":true})"));
  EXPECT_EQ(content["body"][1]["type"], "FactSet");
  // Checks the second fact, so order is covered too, and the "title" key that this shape uses in
  // place of "name".
  EXPECT_EQ(content["body"][1]["facts"][1],
            json({{"title", "アプリ"}, {"value", "ゼルモ v2.0（画面 zelmo）"}}));
  EXPECT_EQ(content["body"][2],
            json({{"type", "TextBlock"}, {"wrap", true}, {"text", "a\n\nb\n\n\n\nc"}}));
}

}  // namespace
}  // namespace zelmo::feedback
