// The installer window's size and place on screens of several kinds.
#include "setup/window_place.h"

#include <gtest/gtest.h>

namespace zelmo::setup {
namespace {

// The arguments are the work area's left, top, right and bottom, then the screen's width, height
// and DPI.
DesktopMetrics desk(int l, int t, int r, int b, int w, int h, int dpi) {
  DesktopMetrics m;
  m.left = l;
  m.top = t;
  m.right = r;
  m.bottom = b;
  m.screen_width = w;
  m.screen_height = h;
  m.dpi = dpi;
  return m;
}

TEST(WindowPlace, OneCentimetreFromTheWorkAreaCorner) {
  struct Case {
    const char* name;
    int sw, sh;
    std::optional<DesktopMetrics> metrics;
    WindowPlace place;
  };
  // At 96 DPI one centimetre is 96 / 2.54 = 37.8, rounded to 38. At 150 % the factor 1280 / 1920
  // turns 144 DPI into the same 38 and the 1040 high work area into 693, leaving 693 - 76 = 617.
  // Below the panel the top is 40 + 38 = 78. Without metrics the 700 high screen allows 700 × 0.85
  // = 595.
  const Case cases[] = {
      {"full HD at 96 DPI", 1920, 1080, desk(0, 0, 1920, 1040, 1920, 1080, 96), {640, 660, 38, 38}},
      {"full HD at 150 %", 1280, 720, desk(0, 0, 1920, 1040, 1920, 1080, 144), {640, 617, 38, 38}},
      {"a work area below a top panel",
       1920,
       1080,
       desk(0, 40, 1920, 1080, 1920, 1080, 96),
       {640, 660, 38, 78}},
      {"smaller than the minimum: the minimum at the work area's corner",
       500,
       400,
       desk(0, 0, 500, 400, 500, 400, 96),
       {560, 520, 0, 0}},
      {"no metrics: nine tenths of the screen at most",
       1000,
       700,
       std::nullopt,
       {640, 595, std::nullopt, std::nullopt}},
      {"no metrics on a tiny screen: the minimum",
       400,
       300,
       std::nullopt,
       {560, 520, std::nullopt, std::nullopt}},
      {"no screen size: as wished",
       0,
       0,
       desk(0, 0, 1920, 1040, 1920, 1080, 96),
       {640, 660, std::nullopt, std::nullopt}},
      {"a DPI of 0 counts as 96",
       1920,
       1080,
       desk(0, 0, 1920, 1040, 1920, 1080, 0),
       {640, 660, 38, 38}},
  };
  // EXPECT_EQ lets the remaining cases run after a failure, and the name tells which one failed.
  for (const Case& c : cases)
    EXPECT_EQ(window_place(640, 660, c.sw, c.sh, c.metrics), c.place) << c.name;
}

}  // namespace
}  // namespace zelmo::setup
