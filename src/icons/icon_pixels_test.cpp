// The pixel rules of icons from the shell: which sizes pass, transparency
// rebuilt from the mask only for icons without alpha, the blue/red swap, the
// shortcut arrow, and the icon answer read back as PNG.
#include "icons/icon_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icons/png_reader_test.h"

namespace zelmo {
namespace {

// Pixels from byte quadruples.
std::string pixels(const std::vector<std::vector<int>>& quads) {
  std::string out;
  for (const auto& q : quads)
    for (int b : q) out += static_cast<char>(b);
  return out;
}

TEST(IconPixelsTest, SizesUpTo256OnASide) {
  const struct {
    long w, h;
    bool ok;
  } cases[] = {{32, 32, true},   {1, 1, true},     {256, 256, true}, {16, 256, true},
               {257, 32, false}, {32, 257, false}, {0, 32, false},   {32, 0, false},
               {-32, 32, false}, {512, 512, false}};
  for (const auto& c : cases) EXPECT_EQ(icon_size_ok(c.w, c.h), c.ok) << c.w << "x" << c.h;
}

TEST(IconPixelsTest, AlphaRebuiltFromTheMaskOnlyWhenAllIsZero) {
  const std::string no_alpha = pixels({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  const std::string mask = pixels({{0, 0, 0, 0}, {255, 255, 255, 0}, {1, 0, 0, 0}});
  const std::string short_mask = pixels({{255, 255, 255, 0}});
  const std::string with_alpha = pixels({{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 0}});
  const struct {
    const char* label;
    std::string in;
    const std::string* mask;
    std::string out;
  } cases[] = {
      {"no alpha, mask set where transparent", no_alpha, &mask,
       pixels({{10, 20, 30, 255}, {40, 50, 60, 0}, {70, 80, 90, 0}})},
      {"no alpha, no mask: all opaque", no_alpha, nullptr,
       pixels({{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}})},
      {"no alpha, a mask that does not cover the icon: all opaque", no_alpha, &short_mask,
       pixels({{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}})},
      {"alpha present: kept as read, mask ignored", with_alpha, &mask, with_alpha},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string bgra = c.in;
    rebuild_alpha(bgra, c.mask);
    EXPECT_EQ(bgra, c.out);
    EXPECT_EQ(has_alpha(c.in), c.in == with_alpha);
  }
}

TEST(IconPixelsTest, SwapTurnsBgraIntoRgba) {
  std::string p = pixels({{1, 2, 3, 4}, {255, 0, 128, 7}});
  swap_red_blue(p);
  EXPECT_EQ(p, pixels({{3, 2, 1, 4}, {128, 0, 255, 7}}));
}

TEST(IconPixelsTest, AnswerIsAnRgbaPngWithThePixels) {
  const std::string rgba =
      pixels({{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {9, 9, 9, 9}});
  const auto png = testing::decode_icon(icon_answer(2, 2, rgba));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 2u);
  EXPECT_EQ(png->height, 2u);
  EXPECT_EQ(png->colour_type, 6);
  EXPECT_EQ(png->rgba, rgba);
  EXPECT_EQ(icon_answer(2, 2, "short"), "");
}

// The arrow marks the lower-left corner and leaves the rest of the icon.
TEST(IconPixelsTest, LinkArrowCoversOnlyTheLowerLeftCorner) {
  for (std::size_t side : {32u, 64u}) {
    SCOPED_TRACE(side);
    std::string rgba(side * side * 4, '\0');
    draw_link_arrow(rgba, side, side);
    auto alpha = [&](std::size_t x, std::size_t y) {
      return static_cast<unsigned char>(rgba[(y * side + x) * 4 + 3]);
    };
    EXPECT_EQ(alpha(1, side - 2), 255);
    EXPECT_EQ(alpha(side / 8, side - side / 8), 255);
    EXPECT_EQ(alpha(side - 1, 0), 0);
    EXPECT_EQ(alpha(side - 1, side - 1), 0);
    EXPECT_EQ(alpha(0, 0), 0);
    // Both light and dark pixels: a box with an arrow, not a blot.
    bool light = false, dark = false;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      if (static_cast<unsigned char>(rgba[i + 3]) != 255) continue;
      (static_cast<unsigned char>(rgba[i]) > 200 ? light : dark) = true;
    }
    EXPECT_TRUE(light && dark);
  }
}

}  // namespace
}  // namespace zelmo
