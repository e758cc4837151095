// Typed bridge methods: each parameter type read from the page's arguments
// with its default, the first unreadable argument or one argument too many
// answered as bad_arguments, and a name offered twice refused at start-up.
#include "web/bind.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zelmo {
namespace {

// One method of every parameter type, its answer spelling out what it got.
Bridge typed_bridge() {
  Bridge b;
  // Five parameters but four defaults: they belong to the last four, so `text` has none of its own
  // and comes out as "" when the page leaves it out.
  b.add(
      "all",
      bind_method(
          [](std::string text, long long number, bool flag, std::vector<std::string> texts,
             json raw) {
            return json{
                {"text", text}, {"number", number}, {"flag", flag}, {"texts", texts}, {"raw", raw}};
          },
          -1LL, true, std::vector<std::string>{"既定"}, json("なし")));
  b.add("none", bind_method([] { return "ok"; }));
  // Both parameters have a default here, and `path` is a const reference, so a parameter declared
  // that way must be readable too. No arguments at all give "-1:/".
  b.add("leading",
        bind_method(
            [](long long idx, const std::string& path) { return std::to_string(idx) + ":" + path; },
            -1LL, "/"));
  return b;
}

TEST(Bind, ArgumentsAndDefaults) {
  const Bridge b = typed_bridge();
  // Builds the expected answer with the same keys as the lambda of "all", so a whole call is
  // checked by one comparison.
  auto all = [](json text, json number, json flag, json texts, json raw) {
    return json{{"text", text}, {"number", number}, {"flag", flag}, {"texts", texts}, {"raw", raw}};
  };
  const std::vector<std::string> fallback = {"既定"};
  struct Case {
    const char* method;
    json args;
    json answer;
  };
  // Null counts as left out, also ahead of a given argument: [null, "/srv"] gives "-1:/srv". An
  // empty array is a value, so `texts` stays empty instead of taking its default. Numbers are
  // converted: 2.9 is cut to 2, and 0 read as a flag is false.
  const Case cases[] = {
      {"all", json::array(), all("", -1, true, fallback, "なし")},
      {"all", json::array({nullptr, nullptr, nullptr, nullptr, nullptr}),
       all("", -1, true, fallback, "なし")},
      {"all", json::array({"ゼルモ", 7, false, json::array({"/a", "/b"}), json{{"k", 1}}}),
       all("ゼルモ", 7, false, json::array({"/a", "/b"}), json{{"k", 1}})},
      {"all", json::array({"x", 2.9, 0, json::array(), 5}), all("x", 2, false, json::array(), 5)},
      {"all", json::object(), all("", -1, true, fallback, "なし")},  // not an array: none
      {"none", json::array(), "ok"},
      {"leading", json::array(), "-1:/"},
      {"leading", json::array({3}), "3:/"},
      {"leading", json::array({nullptr, "/srv"}), "-1:/srv"},
  };
  for (const Case& c : cases) {
    const CallOutcome out = b.call(c.method, c.args);
    // Stops at the first failed call, since `value` holds no answer then; the error text is
    // printed instead.
    ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << c.method << c.args.dump() << ": " << out.error;
    EXPECT_EQ(out.value, c.answer) << c.method << c.args.dump();
  }
}

TEST(Bind, UnreadableOrSurplusArgumentsAreBadArguments) {
  const Bridge b = typed_bridge();
  struct Case {
    const char* method;
    json args;
    std::string error;
  };
  // Positions in the texts count from 1, and a bad item inside a list is reported under the
  // position of the list, here 4. Surplus arguments are counted even when null, so [null] is one
  // too many for "none". The NUL text is given its length, 3, because a plain literal would end at
  // the NUL.
  const Case cases[] = {
      {"all", json::array({42}), "1 番目の引数は文字列でなければなりません"},
      {"all", json::array({"a", "7"}), "2 番目の引数は数でなければなりません"},
      {"all", json::array({"a", 1, "yes"}), "3 番目の引数は真偽値でなければなりません"},
      {"all", json::array({"a", 1, true, "/a"}), "4 番目の引数は文字列の配列でなければなりません"},
      {"all", json::array({"a", 1, true, json::array({1})}),
       "4 番目の引数は文字列の配列でなければなりません"},
      {"all", json::array({std::string("a\0b", 3)}), "1 番目の引数に NUL 文字が入っています"},
      // The first bad one is reported.
      {"all", json::array({1, "x"}), "1 番目の引数は文字列でなければなりません"},
      {"all", json::array({"a", 1, true, json::array(), nullptr, nullptr}),
       "引数が多すぎます（5 個まで）"},
      {"none", json::array({nullptr}), "引数が多すぎます（0 個まで）"},
      {"leading", json::array({1, "/", "x"}), "引数が多すぎます（2 個まで）"},
  };
  for (const Case& c : cases) {
    const CallOutcome out = b.call(c.method, c.args);
    EXPECT_EQ(out.kind, CallOutcome::Kind::bad_arguments) << c.method << c.args.dump();
    EXPECT_EQ(out.error, c.error) << c.method << c.args.dump();
  }
}

TEST(Bind, ANameOfferedTwiceIsRefusedAndTheFirstStays) {
  Bridge b;
  b.add("recent_list", bind_method([] { return "first"; }));
  // The second add must throw and leave the table as it was: the call below still answers "first",
  // and the name is listed once.
  EXPECT_THROW(b.add("recent_list", bind_method([] { return "second"; })), std::invalid_argument);
  EXPECT_EQ(b.call("recent_list", json::array()).value, "first");
  EXPECT_EQ(b.names(), std::vector<std::string>{"recent_list"});
}

}  // namespace
}  // namespace zelmo
