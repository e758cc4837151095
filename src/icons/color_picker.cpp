#include "icons/color_picker.h"

#include "common/text.h"

namespace zelmo {

ScreenPoint magnifier_position(int x, int y, int width, int height, const ScreenRect& screen) {
  ScreenPoint at{x + MAGNIFIER_OFFSET, y + MAGNIFIER_OFFSET};
  // Monitors left of or above the main one give the screen a negative
  // origin, so the edges are the origin plus the size, not the size alone.
  if (at.x + width > screen.left + screen.width) at.x = x - MAGNIFIER_OFFSET - width;
  if (at.y + height > screen.top + screen.height) at.y = y - MAGNIFIER_OFFSET - height;
  return at;
}

std::string color_hex(unsigned char r, unsigned char g, unsigned char b) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out = "#";
  for (const unsigned char v : {r, g, b}) {
    out += DIGITS[v >> 4];
    out += DIGITS[v & 0x0F];
  }
  return out;
}

std::optional<Rgb> initial_color(std::string_view initial) {
  if (initial.size() != 7 || initial[0] != '#') return std::nullopt;
  unsigned char bytes[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hex_digit_value(initial[1 + 2 * i]), low = hex_digit_value(initial[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return Rgb{bytes[0], bytes[1], bytes[2]};
}

}  // namespace zelmo
