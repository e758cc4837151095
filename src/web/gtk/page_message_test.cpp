// The bridge's wire format: what the page may post, and the settle line that
// must reach the page intact whatever the method answered.
#include "web/gtk/page_message.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(ParsePageCall, ReadsAWellFormedCall) {
  auto call = parse_page_call(R"({"id":7,"method":"list_dir","args":["/tmp",{"x":1}]})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, json(7));
  EXPECT_EQ(call->method, "list_dir");
  EXPECT_EQ(call->args, json::parse(R"(["/tmp",{"x":1}])"));
}

TEST(ParsePageCall, MissingOrNullArgsMeanNone) {
  for (const char* text :
       {R"({"id":"a","method":"m"})", R"({"id":"a","method":"m","args":null})"}) {
    auto call = parse_page_call(text);
    ASSERT_TRUE(call) << text;
    EXPECT_EQ(call->id, json("a"));
    EXPECT_EQ(call->args, json::array()) << text;
  }
}

TEST(ParsePageCall, RefusesEverythingElseWithAReason) {
  const char* bad[] = {
      "",
      "not json",
      "{\"id\":1,\"method\":\"m\"",  // cut short
      "42",
      "[1,\"m\",[]]",
      "null",
      R"({"method":"m","args":[]})",  // no id
      R"({"id":1.5,"method":"m"})",   // a fraction cannot be matched back
      R"({"id":{},"method":"m"})",
      R"({"id":null,"method":"m"})",
      R"({"id":1})",  // no method
      R"({"id":1,"method":5})",
      R"({"id":1,"method":""})",
      R"({"id":1,"method":"m","args":"x"})",  // args must be a list
      R"({"id":1,"method":"m","args":{"0":1}})",
      "{\"id\":1,\"method\":\"\xff\"}",  // invalid UTF-8
  };
  for (const char* text : bad) {
    std::string why;
    EXPECT_FALSE(parse_page_call(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

TEST(SettleLine, AnswersAreValuesAndFailuresAreTexts) {
  CallOutcome ok;
  ok.value = json::parse(R"({"name":"a","n":[1,2]})");
  EXPECT_EQ(settle_line(json(3), ok), R"(zelmo._settle(3,true,{"name":"a","n":[1,2]}))");

  CallOutcome nothing;  // a method that answers nothing settles with null
  EXPECT_EQ(settle_line(json("k"), nothing), R"(zelmo._settle("k",true,null))");

  CallOutcome failed;
  failed.kind = CallOutcome::Kind::failed;
  failed.error = "boom \"quoted\"";
  EXPECT_EQ(settle_line(json(4), failed), R"(zelmo._settle(4,false,"boom \"quoted\""))");

  CallOutcome unknown;
  unknown.kind = CallOutcome::Kind::unknown;
  unknown.error = "no such";
  EXPECT_EQ(settle_line(json(5), unknown), R"(zelmo._settle(5,false,"no such"))");
}

TEST(SettleLine, IsPureAsciiWhateverTheTextHolds) {
  CallOutcome ok;
  // Japanese, an astral character, the two line separators that end a script
  // line in older engines, and bytes that are not UTF-8 at all.
  ok.value = json::array({"ゼルモ", "\xF0\x9F\x93\x81",
                          "a\xE2\x80\xA8"
                          "b\xE2\x80\xA9",
                          "bad\xff"});
  std::string line = settle_line(json(1), ok);
  for (unsigned char c : line) ASSERT_LT(c, 0x80) << line;
  EXPECT_NE(line.find("\\u30bc\\u30eb\\u30e2"), std::string::npos) << line;
  EXPECT_NE(line.find("\\ud83d\\udcc1"), std::string::npos) << line;
  EXPECT_NE(line.find("\\u2028"), std::string::npos) << line;
  EXPECT_NE(line.find("\\ufffd"), std::string::npos) << line;

  CallOutcome failed;
  failed.kind = CallOutcome::Kind::failed;
  failed.error = "見つかりません\n";
  EXPECT_EQ(settle_line(json(2), failed),
            R"(zelmo._settle(2,false,"\u898b\u3064\u304b\u308a\u307e\u305b\u3093\n"))");
}

}  // namespace
}  // namespace zelmo
