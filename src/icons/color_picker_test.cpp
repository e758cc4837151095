// The picker's pure rules: where the magnifier goes beside the cursor on
// screens of one or more monitors, how a colour is written, and which
// initial colours the dialog starts on.
#include "icons/color_picker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelmo {
namespace {

struct Placement {
  const char* what;
  int x, y;
  ScreenRect screen;
  ScreenPoint expected;
};

TEST(ColorPicker, TheMagnifierFlipsAtTheRightAndBottomEdges) {
  // A 112 × 130 magnifier, so its right edge is x + 20 + 112.
  const ScreenRect one{0, 0, 1920, 1080};
  // A monitor left of the main one: the screen starts at a negative x.
  const ScreenRect two{-1280, 0, 3200, 1080};
  const Placement cases[] = {
      {"middle", 500, 400, one, {520, 420}},
      {"touching the right edge is still inside", 1920 - 20 - 112, 400, one, {1920 - 112, 420}},
      {"one pixel past the right edge", 1920 - 20 - 111, 400, one, {1920 - 131 - 132, 420}},
      {"near the right edge", 1910, 400, one, {1910 - 20 - 112, 420}},
      {"touching the bottom edge is still inside", 500, 1080 - 20 - 130, one, {520, 1080 - 130}},
      {"near the bottom edge", 500, 1070, one, {520, 1070 - 20 - 130}},
      {"bottom right corner", 1915, 1075, one, {1915 - 132, 1075 - 150}},
      {"left monitor, middle", -700, 300, two, {-680, 320}},
      {"left monitor, its left edge", -1280, 300, two, {-1260, 320}},
      {"rightmost edge of the whole screen", 1900, 300, two, {1900 - 132, 320}},
      {"the left monitor's right edge is no edge", -10, 300, two, {10, 320}},
  };
  for (const Placement& c : cases) {
    EXPECT_EQ(magnifier_position(c.x, c.y, 112, 130, c.screen), c.expected) << c.what;
  }
}

TEST(ColorPicker, ColoursAreWrittenAsLowerCaseHexadecimal) {
  EXPECT_EQ(color_hex(0, 0, 0), "#000000");
  EXPECT_EQ(color_hex(255, 255, 255), "#ffffff");
  EXPECT_EQ(color_hex(0x1a, 0x2b, 0x3c), "#1a2b3c");
  EXPECT_EQ(color_hex(Rgb{0x0f, 0xa0, 0x09}), "#0fa009");
}

TEST(ColorPicker, OnlySevenCharacterHexColoursArePreselected) {
  const struct {
    const char* initial;
    std::optional<Rgb> expected;
  } cases[] = {
      {"#12ab3f", Rgb{0x12, 0xab, 0x3f}},
      {"#12AB3F", Rgb{0x12, 0xab, 0x3f}},
      {"#000000", Rgb{0, 0, 0}},
      {"red", std::nullopt},
      {"#abc", std::nullopt},
      {"", std::nullopt},
      {"#12ab3f0", std::nullopt},
      {"12ab3f0", std::nullopt},
      {"#12ab3g", std::nullopt},
      {"# 12ab3", std::nullopt},
      {"#-12ab3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(initial_color(c.initial), c.expected) << c.initial;
}

}  // namespace
}  // namespace zelmo
