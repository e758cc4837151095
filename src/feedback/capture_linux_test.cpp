// Capture without a window's thread (the loopback mode without a display)
// says so instead of failing somewhere in GDK.
#include <gtest/gtest.h>

#include "feedback/capture.h"

namespace zelmo::feedback {
namespace {

TEST(CaptureLinux, WithoutADisplayNothingIsTaken) {
  for (const char* mode : {"window", "screen", "other"}) {
    const json answer = capture(mode, nullptr);
    EXPECT_EQ(answer, json({{"ok", false}, {"message", "画面がないため、取り込めません"}})) << mode;
  }
}

}  // namespace
}  // namespace zelmo::feedback
