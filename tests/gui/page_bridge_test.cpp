// The bridge between the page and the C++ methods in the real web view: the
// page's calls settle their promises with the method's answer or failure,
// scripts sent from worker threads arrive intact, and nothing the page posts
// can upset the window.
#include <gtest/gtest.h>

#include <thread>

#include "page_fixture.h"
#include "web/protocol.h"

namespace zelmo::testing {
namespace {

// The page's own constant, as the C++ side must see it.
const std::string PAGE_TEXT_VALUE = "ゼルモ📁 \xE2\x80\xA8 \"q\" \\ </script>";

class PageBridge : public ::testing::Test {
 protected:
  PageSetup setup;
  TestWindow window{setup};

  void SetUp() override { ASSERT_TRUE(window->wait_loaded(60)) << setup.log(); }

  json run_and_wait(const std::string& label, const std::string& script) {
    EXPECT_TRUE(window->run_script(script));
    std::optional<json> got = setup.reports->wait(label);
    EXPECT_TRUE(got) << "the page never reported " << label << "\n" << setup.log();
    return got.value_or(json());
  }
};

TEST_F(PageBridge, CallsSettleWithTheAnswerOrTheFailure) {
  struct Case {
    const char* label;
    const char* script;
    json expected;
  };
  const Case cases[] = {
      {"value",
       "settleTo('value', zelmo.call('echo', {s: PAGE_TEXT, n: [1, 2.5, null, true]}))",
       {{"ok", true}, {"value", {{"s", PAGE_TEXT_VALUE}, {"n", {1, 2.5, nullptr, true}}}}}},
      {"nothing", "settleTo('nothing', zelmo.call('echo'))", {{"ok", true}, {"value", nullptr}}},
      {"thrown",
       "settleTo('thrown', zelmo.call('fail', 1, 2))",
       {{"ok", false}, {"error", "わざと失敗しました"}, {"kind", "failed"}}},
      {"unknown",
       "settleTo('unknown', zelmo.call('no_such_method'))",
       {{"ok", false},
        {"error", "そのような操作はありません: no_such_method"},
        {"kind", "unknown_method"}}},
      {"bad arguments",
       "settleTo('bad arguments', zelmo.call('echo_after', 'v', 'not a number'))",
       {{"ok", false},
        {"error", "2 番目の引数は数でなければなりません"},
        {"kind", "bad_arguments"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(run_and_wait(c.label, c.script), c.expected) << c.label;
}

TEST_F(PageBridge, AnswersThatOvertakeEachOtherReachTheirOwnCalls) {
  // Later calls answer sooner, so the settles arrive in reverse order.
  json got = run_and_wait("all", R"(
      settleTo('all', Promise.all([...Array(12).keys()].map(i => zelmo.call('echo_after', 'v' + i, (12 - i) * 15))))
  )");
  json expected = json::array();
  for (int i = 0; i < 12; ++i) expected.push_back("v" + std::to_string(i));
  EXPECT_EQ(got, (json{{"ok", true}, {"value", expected}}));
}

TEST_F(PageBridge, MalformedMessagesAreLoggedAndHarmless) {
  json got = run_and_wait("after", R"(
      const h = window.webkit.messageHandlers.zelmo;
      const cyclic = {}; cyclic.self = cyclic;
      for (const m of ['not json', '', '42', '[1,2]', '{"id":1.5,"method":"echo"}', '{"id":1,"method":7}',
                       '{"id":2,"method":"echo","args":"x"}', '{"id":3}', 42, null, true, [1], cyclic,
                       {id: 4, method: 'echo', args: 'not a list'}, '\ud800'])
        h.postMessage(m);
      settleTo('after', zelmo.call('echo', 'still here'));
  )");
  EXPECT_EQ(got, (json{{"ok", true}, {"value", "still here"}}));
  EXPECT_NE(setup.log().find("[bridge] 形式の違うメッセージを無視しました"), std::string::npos)
      << setup.log();
  EXPECT_TRUE(window->wait_loaded(0));
}

TEST_F(PageBridge, CallsIntoThePageFromWorkerThreadsArriveIntact) {
  const std::string text = "日本語 ✓ 📁 \xE2\x80\xA8 \"quotes\" \\ </script> ' `${x}`\n";
  // The line the program sends is pure ASCII, whatever its arguments hold.
  std::string line = page_call("report", json::array({"escaped", text}));
  for (unsigned char c : line) ASSERT_LT(c, 0x80) << line;
  std::thread worker([&] {
    EXPECT_TRUE(window->call_page("report", json::array({"escaped", text})));
    EXPECT_TRUE(window->run_script("report('plain', 'ゼルモ')"));
  });
  worker.join();
  EXPECT_EQ(setup.reports->wait("escaped"), json(text));
  EXPECT_EQ(setup.reports->wait("plain"), json("ゼルモ"));
}

TEST_F(PageBridge, AScriptThatThrowsIsLoggedAndLaterScriptsStillRun) {
  EXPECT_TRUE(window->run_script("throw new Error('on purpose')"));
  EXPECT_TRUE(window->run_script("report('next', 1)"));
  EXPECT_EQ(setup.reports->wait("next"), json(1));
  EXPECT_TRUE(eventually([&] { return setup.log().find("[eval]") != std::string::npos; }))
      << setup.log();
}

}  // namespace
}  // namespace zelmo::testing
