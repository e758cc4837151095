// ext_icons through the bridge: the first 300 entries answered, a repeated
// entry one member, the side read from the optional argument.
#include "app/methods/icons.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

TEST(IconMethodsTest, ExtIconsAnswersTheFirst300EntriesOnce) {
  testing::TempDir dir;
  const AppContext ctx(dir.path());
  Bridge bridge;
  register_icon_methods(bridge, ctx);
  json exts = json::array();
  for (int i = 0; i < 400; ++i) exts.push_back("e" + std::to_string(i));
  exts[1] = "e0";  // a repeat inside the first 300
  const CallOutcome out = bridge.call("ext_icons", json::array({exts}));
  ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << out.error;
  ASSERT_TRUE(out.value.is_object());
  EXPECT_EQ(out.value.size(), 299u);
  EXPECT_TRUE(out.value.contains("e299"));
  EXPECT_FALSE(out.value.contains("e300"));
  for (const auto& [ext, icon] : out.value.items()) EXPECT_TRUE(icon.is_string()) << ext;

  for (const json& size : {json(32), json(64), json(48)}) {
    const CallOutcome sized = bridge.call("ext_icons", json::array({json::array({"txt"}), size}));
    ASSERT_EQ(sized.kind, CallOutcome::Kind::ok) << sized.error;
    EXPECT_TRUE(sized.value.at("txt").is_string());
  }
  const CallOutcome wrong = bridge.call("ext_icons", json::array({json::array({"txt"}), "big"}));
  EXPECT_EQ(wrong.kind, CallOutcome::Kind::bad_arguments);
}

}  // namespace
}  // namespace zelmo
