/*
 * Checks report composition against complete expected texts, so a changed label, space or line
 * break fails a test. Subjects and padding run through tables whose case name is printed on
 * failure; fields and bodies are checked one by one. The environment lines are passed in as fixed
 * values, so no result depends on the machine or the clock.
 */
#include "feedback/feedback_compose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo::feedback {
namespace {

// Has both a version and a screen, so cases using it also cover the joined form with full-width
// parentheses.
const Identity ZELMO{"ゼルモ", "1.34.0", "画面 zelmo"};

TEST(FeedbackCompose, SubjectFromTemplate) {
  struct Case {
    const char* name;
    json payload;
    Identity identity;
    std::string subject_template;
    std::string subject;
  };
  // An empty template selects the default one. In the blanks case the template's own outer spaces
  // vanish too, and "\r\n\t" shrinks to a single space. In the payload app case " Other " is
  // trimmed and wins over the identity's name.
  const std::vector<Case> cases = {
      {"default template",
       {{"title", "保存できない"}},
       ZELMO,
       "",
       "[問合せ] ゼルモ v1.34.0（画面 zelmo） 保存できない"},
      {"version already with v",
       {{"kind", "要望"}, {"title", "t"}, {"version", "v2.0"}},
       {"ゼルモ", "", ""},
       "",
       "[要望] ゼルモ v2.0 t"},
      {"no version, no screen, no title",
       json::object(),
       {"ゼルモ", "", ""},
       "",
       "[問合せ] ゼルモ （標題なし）"},
      {"screen label alone",
       {{"title", "x"}},
       {"ゼルモ", "", "一覧"},
       "",
       "[問合せ] ゼルモ v一覧 x"},
      {"feature and every placeholder twice",
       {{"feature", "検索"}, {"title", "遅い"}, {"kind", "不具合"}},
       {"App", "3", ""},
       "{種別}/{種別} {対象機能}:{対象機能} {アプリ}{版}",
       "不具合/不具合 検索:検索 App v3"},
      {"line breaks and runs of blanks",
       {{"title", "一行目\r\n\t二行目　 三"}},
       {"A", "", ""},
       "  {標題}  ",
       "一行目 二行目 三"},
      {"payload app and unknown kind kept",
       {{"app", " Other "}, {"kind", "感想"}, {"title", "t"}},
       ZELMO,
       "[{種別}] {アプリ}",
       "[感想] Other"},
      {"text that looks like a placeholder is not filled again",
       {{"title", "{種別}"}},
       {"A", "", ""},
       "{標題}",
       "{種別}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compose_subject(c.payload, c.identity, c.subject_template), c.subject) << c.name;
  }
}

TEST(FeedbackCompose, FieldsTakeThePayloadThenTheIdentity) {
  // Mixed types on purpose: the number 42 becomes the text "42", null becomes empty, and " 2.1 "
  // loses its blanks before the screen is joined to it.
  Fields f = _fields(
      {{"version", " 2.1 "}, {"screen", "設定"}, {"title", 42}, {"feature", nullptr}}, ZELMO);
  EXPECT_EQ(f.kind, "問合せ");
  EXPECT_EQ(f.app, "ゼルモ");
  EXPECT_EQ(f.version, "2.1（設定）");
  EXPECT_EQ(f.title, "42");
  EXPECT_EQ(f.feature, "");
  // A payload that is no object must not throw; the values then come from the identity.
  EXPECT_EQ(_fields("not an object", ZELMO).version, "1.34.0（画面 zelmo）");
}

TEST(FeedbackCompose, BodyWithHeaderImagesAndEnvironment) {
  // The body ends in blank lines that must shrink to one before the picture list. The second image
  // has no name, so it is listed as image.png and still counts as number 2 of 3.
  json payload = {{"kind", "不具合"},
                  {"feature", "コピー"},
                  {"title", "止まる"},
                  {"body", "手順です\n\n  \n"},
                  {"images", {{{"name", "a.png"}}, {{"data", "xx"}}, {{"name", "c.jpg"}}}}};
  std::vector<EnvLine> env = {{"PC名", "PC01"},
                              {"ユーザー名", "yamada"},
                              {"OS", "Windows 10"},
                              {"日時", "2026/11/02 12:35:59"}};
  // Must be as long as the rule compose_body draws, 30 characters.
  const std::string rule = "──────────────────────────────";
  EXPECT_EQ(compose_body(payload, ZELMO, &env),
            "【対象アプリ名】ゼルモ\n"
            "【バージョン　】1.34.0（画面 zelmo）\n"
            "【対象機能　　】コピー\n"
            "【種別　　　　】不具合\n"
            "【標題　　　　】止まる\n"
            "\n"
            "手順です\n"
            "\n"
            "【添付画像　　】3 枚\n"
            "　 1. a.png\n"
            "　 2. image.png\n"
            "　 3. c.jpg\n"
            "\n" +
                rule +
                "\n"
                "＜環境＞\n"
                "　PC名　　　　 : PC01\n"
                "　ユーザー名　 : yamada\n"
                "　OS　　　　　 : Windows 10\n"
                "　日時　　　　 : 2026/11/02 12:35:59\n");
}

// An empty image array must give no picture heading, and an empty version still keeps its label
// line. The blank lines around the missing body are cut from the end.
TEST(FeedbackCompose, BodyWithoutImagesOrEnvironmentEndsWithOneLineFeed) {
  EXPECT_EQ(compose_body({{"title", "t"}, {"images", json::array()}}, {"A", "", ""}, nullptr),
            "【対象アプリ名】A\n【バージョン　】\n【対象機能　　】\n【種別　　　　】問合せ\n"
            "【標題　　　　】t\n");
}

TEST(FeedbackCompose, PaddingByDisplayWidth) {
  struct Case {
    const char* name;
    const char* padded;
  };
  // The default width of 12 applies. The empty name gets (12 - 0 + 1) / 2 = 6 spaces, and 13
  // columns get none. "α値" shows that α counts two: 4 columns give 4 spaces, while counting it as
  // one would give 5.
  for (const Case& c :
       {Case{"PC名", "PC名　　　　"}, Case{"ユーザー名", "ユーザー名　"},
        Case{"OS", "OS　　　　　"}, Case{"実行体", "実行体　　　"},
        Case{"ABCDEFGHIJK", "ABCDEFGHIJK　"}, Case{"ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
        Case{"とても長い環境の名前", "とても長い環境の名前"}, Case{"", "　　　　　　"},
        // Ambiguous characters (α) are full width on a Japanese screen.
        Case{"α値", "α値　　　　"}}) {
    EXPECT_EQ(_pad(c.name), c.padded) << c.name;
  }
}

}  // namespace
}  // namespace zelmo::feedback
