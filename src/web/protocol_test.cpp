// The bridge protocol: what the page may post, the record that answers every
// call (the same kinds on both transports), and the lines that must reach the
// page intact whatever they carry.
#include "web/protocol.h"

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

CallOutcome answered(json value) {
  CallOutcome out;
  out.value = std::move(value);
  return out;
}

// Each outcome as both transports state it.
TEST(AnswerRecord, EveryOutcomeHasOneRecordAndOneStatus) {
  struct Case {
    const char* label;
    CallOutcome outcome;
    json record;  // without the id
    int status;
    json body;
  };
  const Case cases[] = {
      {"value", answered(json::parse(R"({"name":"a","n":[1,2]})")),
       json::parse(R"({"ok":true,"value":{"name":"a","n":[1,2]}})"), 200,
       json::parse(R"({"name":"a","n":[1,2]})")},
      {"nothing", CallOutcome{}, json::parse(R"({"ok":true,"value":null})"), 200, json()},
      {"false", answered(false), json::parse(R"({"ok":true,"value":false})"), 200, json(false)},
      {"unknown method",
       refused_call(CallOutcome::Kind::unknown_method, "そのような操作はありません: x"),
       {{"ok", false},
        {"error", {{"kind", "unknown_method"}, {"text", "そのような操作はありません: x"}}}},
       404,
       {{"error", "そのような操作はありません: x"}, {"kind", "unknown_method"}}},
      {"bad arguments",
       refused_call(CallOutcome::Kind::bad_arguments, "1 番目の引数は文字列でなければなりません"),
       {{"ok", false},
        {"error",
         {{"kind", "bad_arguments"}, {"text", "1 番目の引数は文字列でなければなりません"}}}},
       400,
       {{"error", "1 番目の引数は文字列でなければなりません"}, {"kind", "bad_arguments"}}},
      {"failed",
       refused_call(CallOutcome::Kind::failed, "boom \"quoted\""),
       {{"ok", false}, {"error", {{"kind", "failed"}, {"text", "boom \"quoted\""}}}},
       500,
       {{"error", "boom \"quoted\""}, {"kind", "failed"}}},
  };
  for (const Case& c : cases) {
    for (const json& id : {json(3), json("k")}) {
      json expected = {{"id", id}};
      expected.update(c.record);
      EXPECT_EQ(answer_record(id, c.outcome), expected) << c.label;
      EXPECT_EQ(settle_line(id, c.outcome), "zelmo._settle(" + expected.dump(-1, ' ', true) + ")")
          << c.label;
    }
    HttpAnswer http = http_answer(c.outcome);
    EXPECT_EQ(http.status, c.status) << c.label;
    EXPECT_EQ(http.body, c.body) << c.label;
  }
}

TEST(SettleLine, IsPureAsciiWhateverTheTextHolds) {
  // Japanese, an astral character, the two line separators that end a script
  // line in older engines, and bytes that are not UTF-8 at all.
  CallOutcome ok = answered(json::array({"ゼルモ", "\xF0\x9F\x93\x81",
                                         "a\xE2\x80\xA8"
                                         "b\xE2\x80\xA9",
                                         "bad\xff"}));
  std::string line = settle_line(json(1), ok);
  for (unsigned char c : line) ASSERT_LT(c, 0x80) << line;
  EXPECT_NE(line.find("\\u30bc\\u30eb\\u30e2"), std::string::npos) << line;
  EXPECT_NE(line.find("\\ud83d\\udcc1"), std::string::npos) << line;
  EXPECT_NE(line.find("\\u2028"), std::string::npos) << line;
  EXPECT_NE(line.find("\\ufffd"), std::string::npos) << line;

  EXPECT_EQ(
      settle_line(json(2), refused_call(CallOutcome::Kind::failed, "見つかりません\n")),
      R"(zelmo._settle({"id":2,"ok":false,"error":{"kind":"failed","text":"\u898b\u3064\u304b\u308a\u307e\u305b\u3093\n"}}))");
}

TEST(PageCall, ArgumentsAsJsonWithNonAsciiEscaped) {
  EXPECT_EQ(page_call("qxOpen", json::array({"C:\\Users\\太郎"})),
            "qxOpen(\"C:\\\\Users\\\\\\u592a\\u90ce\")");
  EXPECT_EQ(page_call("qxOpen", json::array({""})), "qxOpen(\"\")");
  EXPECT_EQ(page_call("qxDropIn", json::array({json::array({"/a\"b", "/😀"}), true})),
            "qxDropIn([\"/a\\\"b\",\"/\\ud83d\\ude00\"],true)");
  // A name that is not valid UTF-8 still gives one well-formed line.
  EXPECT_EQ(page_call("qxOpen", json::array({std::string("/x\xff")})), "qxOpen(\"/x\\ufffd\")");
}

}  // namespace
}  // namespace zelmo
