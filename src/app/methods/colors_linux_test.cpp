// The colour methods without a display (no X server, or the window's thread
// already gone): both answer "" and say in the log why nothing could be
// shown, so the page's call always settles.
#include <gtest/gtest.h>

#include <string>

#include "app/methods/colors.h"
#include "support/temp_dir.h"
#include "web/bridge.h"

namespace zelmo {
namespace {

using testing::read_bytes;
using testing::TempDir;

// A window's thread that has already ended.
class GoneUi : public UiQueue {
 public:
  bool post(std::function<void()>) override { return false; }
};

TEST(ColorMethods, WithoutADisplayNothingIsShownAndTheLogSaysWhy) {
  GoneUi gone;
  for (UiQueue* ui : {static_cast<UiQueue*>(nullptr), static_cast<UiQueue*>(&gone)}) {
    TempDir dir;
    AppContext ctx(dir.path());
    Bridge bridge;
    register_color_methods(bridge, ctx, [ui] { return ui; });
    EXPECT_EQ(bridge.call("pick_color", json::array()).value, json(""));
    EXPECT_EQ(bridge.call("ask_color", json::array({"#12ab3f"})).value, json(""));
    const std::string log = read_bytes(dir / "zelmo_app.log");
    EXPECT_NE(log.find("[spoit] スポイトを出せません: 画面がないため、この操作はできません\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("[color] 色の設定画面を出せません: 画面がないため、この操作はできません\r\n"),
        std::string::npos)
        << log;
  }
}

}  // namespace
}  // namespace zelmo
