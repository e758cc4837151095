// The clipboard methods without a window's thread (loopback mode with no
// display): every call is answered with the failure, in the form each
// method promises, and logged; nothing is thrown back at the page.
#include "app/methods/clipboard.h"

#include <gtest/gtest.h>

#include "app/api.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::read_bytes;
using testing::TempDir;

const std::string NO_DISPLAY = "画面がないため、この操作はできません";

TEST(ClipMethods, WithoutADisplayEachAnswersTheFailure) {
  TempDir dir;
  AppContext ctx(dir.path());
  Api api(ctx, false, "");
  Bridge bridge;
  api.register_methods(bridge);

  const json paths = json::array({"/tmp/a b.txt", "/tmp/ゼルモ"});
  struct Case {
    const char* method;
    json args;
    json answer;
  };
  const Case cases[] = {
      {"clip_set", json::array({paths, "move"}), NO_DISPLAY},
      {"clip_get",
       json::array(),
       {{"paths", json::array()}, {"mode", "copy"}, {"err", NO_DISPLAY}}},
      {"clip_clear", json::array(), ""},
  };
  for (const Case& c : cases) {
    CallOutcome out = bridge.call(c.method, c.args);
    ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << c.method << ": " << out.error;
    EXPECT_EQ(out.value, c.answer) << c.method;
  }
  const std::string log = read_bytes(dir / "zelmo_app.log");
  for (const std::string& line :
       {"[clip_set] 載せられません: " + NO_DISPLAY, "[clip_get] 読めません: " + NO_DISPLAY,
        "[clip_clear] " + NO_DISPLAY})
    EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;
}

TEST(ClipMethods, MalformedCallsAreAnsweredNotThrown) {
  TempDir dir;
  AppContext ctx(dir.path());
  Bridge bridge;
  bool ran = false;
  register_clipboard_methods(bridge, ctx, [&](const std::function<json()>& fn) {
    ran = true;
    return fn();
  });
  for (const json& args : {json::array({"/tmp/a", "copy"}), json::array({json::array({1}), "move"}),
                           json::array({json{{"p", "/tmp/a"}}})}) {
    CallOutcome out = bridge.call("clip_set", args);
    ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << args.dump() << ": " << out.error;
    EXPECT_TRUE(out.value.is_string() && !out.value.get<std::string>().empty()) << args.dump();
  }
  EXPECT_FALSE(ran) << "a malformed call reached the clipboard";
  EXPECT_NE(read_bytes(dir / "zelmo_app.log").find("[clip_set] 載せられません: "),
            std::string::npos);
}

}  // namespace
}  // namespace zelmo
