// drag_out's answers when no drag can be posted, through the bridge as the
// page calls it, and what such a failure leaves in the drag record; and a
// page shown in a browser, where drops cannot be received.
#include "app/methods/drag_out.h"

#include <gtest/gtest.h>

#include "app/methods/drop_in.h"
#include "support/temp_dir.h"
#include "web/http/loopback_server.h"

namespace zelmo {
namespace {

using testing::read_bytes;
using testing::TempDir;

TEST(DragOut, AnswersWhyNoDragCouldBePosted) {
  TempDir dir;
  AppContext ctx(dir.path());
  Bridge page_bridge;
  LoopbackServer browser(page_bridge, dir / "zelmo.html", ctx, nullptr);
  const std::vector<std::string> files = {"/home/u/a.txt", "/home/u/b.txt"};

  struct Case {
    const char* what;
    WebWindow* window;
    json args;
    std::string answer;
  };
  const Case cases[] = {
      {"no window yet", nullptr, json::array({files}),
       "外へのドラッグを始められません: ウィンドウがありません"},
      {"the page shown in a browser", &browser, json::array({files}),
       "外へのドラッグを始められません: "
       "ブラウザーで表示中のため、ドラッグするウィンドウがありません"},
      {"nothing to drag", &browser, json::array({json::array()}),
       "外へのドラッグを始められません: ドラッグする項目がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragRecord record;
    record.start({"/home/u/earlier.txt"}, 10);
    Bridge bridge;
    register_drag_out(
        bridge, ctx, [&] { return c.window; }, record, [] { return 20.0; });
    CallOutcome out = bridge.call("drag_out", c.args);
    ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << out.error;
    EXPECT_EQ(out.value, json(c.answer));
    // A drag that never started must not make these files look like ours.
    EXPECT_FALSE(record.is_inner({files[0]}, 21));
    std::string log = read_bytes(dir / "zelmo_app.log");
    EXPECT_NE(log.find("[drag_out] 始められません: " + c.answer.substr(c.answer.find(": ") + 2)),
              std::string::npos)
        << log;
  }
}

TEST(DropIn, APageInABrowserSaysDropsCannotBeReceived) {
  TempDir dir;
  AppContext ctx(dir.path());
  Bridge page_bridge;
  LoopbackServer browser(page_bridge, dir / "zelmo.html", ctx, nullptr);
  setup_drop_in(ctx, browser);
  const std::string log = read_bytes(dir / "zelmo_app.log");
  EXPECT_NE(log.find("[drop_in] この表示ではドロップを受け取れません"), std::string::npos) << log;
  EXPECT_EQ(log.find("受け付け開始"), std::string::npos) << log;
}

}  // namespace
}  // namespace zelmo
