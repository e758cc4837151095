/*
 * Turns raw 4-byte icon pixels, edited in place in the caller's string, into a PNG data URL. They
 * start as BGRA: rebuild_alpha fills in missing transparency, then swap_red_blue gives the RGBA
 * order that draw_link_arrow and icon_answer take. Alpha has to be rebuilt before the arrow is
 * drawn, because the arrow writes alpha 255, after which has_alpha returns true and the mask is
 * ignored. No state is kept between calls.
 */
#include "icons/icon_pixels.h"

#include <algorithm>
#include <cstdlib>

#include "icons/png_writer.h"

namespace zelmo {

namespace {

void put(std::string& rgba, std::size_t width, std::size_t height, long x, long y, unsigned char r,
         unsigned char g, unsigned char b) {
  // Pixels outside the picture are dropped; an x past the width would otherwise land in the next
  // row. The length of `rgba` is not checked here, so draw_link_arrow checks it once before
  // drawing.
  if (x < 0 || y < 0 || static_cast<std::size_t>(x) >= width ||
      static_cast<std::size_t>(y) >= height)
    return;
  const std::size_t at = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
  rgba[at] = static_cast<char>(r);
  rgba[at + 1] = static_cast<char>(g);
  rgba[at + 2] = static_cast<char>(b);
  // Opaque, so the arrow shows even over transparent pixels.
  rgba[at + 3] = static_cast<char>(255);
}

// A square dot of side `pen` centred near (x, y), for lines that stay
// visible at every icon size.
void dot(std::string& rgba, std::size_t width, std::size_t height, long x, long y, long pen) {
  for (long dy = 0; dy < pen; ++dy)
    for (long dx = 0; dx < pen; ++dx) put(rgba, width, height, x + dx, y + dy, 0x20, 0x20, 0x20);
}

void line(std::string& rgba, std::size_t width, std::size_t height, long x0, long y0, long x1,
          long y1, long pen) {
  // One step per pixel of the longer axis, so the dots leave no gaps. From (3, 25) to (10, 21)
  // that is 7 steps, and i = 3 gives (6, 24). Equal ends give 0 steps: one dot and no division by
  // zero.
  const long steps = std::max(std::labs(x1 - x0), std::labs(y1 - y0));
  for (long i = 0; i <= steps; ++i) {
    const long x = steps ? x0 + (x1 - x0) * i / steps : x0;
    const long y = steps ? y0 + (y1 - y0) * i / steps : y0;
    dot(rgba, width, height, x, y, pen);
  }
}

}  // namespace

bool icon_size_ok(long width, long height) {
  return width > 0 && width <= ICON_MAX_SIDE && height > 0 && height <= ICON_MAX_SIDE;
}

bool has_alpha(const std::string& bgra) {
  for (std::size_t i = 3; i < bgra.size(); i += 4)
    if (bgra[i] != 0) return true;
  return false;
}

void rebuild_alpha(std::string& bgra, const std::string* mask) {
  if (has_alpha(bgra)) return;
  const std::size_t pixels = bgra.size() / 4;
  // A mask that does not cover the picture cannot say which pixels are
  // transparent; the icon is then shown whole rather than half cut away.
  const bool use_mask = mask && mask->size() >= pixels * 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    const bool transparent = use_mask && (*mask)[i * 4] != 0;
    bgra[i * 4 + 3] = static_cast<char>(transparent ? 0 : 255);
  }
}

void swap_red_blue(std::string& pixels) {
  // The bound `i + 3` leaves an incomplete last pixel untouched.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
}

void draw_link_arrow(std::string& rgba, std::size_t width, std::size_t height) {
  if (rgba.size() < width * height * 4 || width < 8 || height < 8) return;
  // For a 32x32 icon: side 14, pen 1, top 18; the arrow then runs from (3, 29) up to (3, 25) and
  // on to (10, 21).
  const long side = static_cast<long>(std::min(width, height)) * 7 / 16;
  const long pen = std::max(1L, side / 10);
  const long left = 0;
  const long top = static_cast<long>(height) - side;
  for (long y = top; y < top + side; ++y)
    for (long x = left; x < left + side; ++x) {
      const bool frame =
          x < left + pen || x >= left + side - pen || y < top + pen || y >= top + side - pen;
      if (frame)
        put(rgba, width, height, x, y, 0x20, 0x20, 0x20);
      else
        put(rgba, width, height, x, y, 0xFF, 0xFF, 0xFF);
    }
  // The arrow: up from the bottom-left of the box, then bending to the
  // upper right, with its head there.
  const long m = side / 5;
  const long x0 = left + m + pen, y0 = top + side - m - pen;
  const long x1 = left + side - m - pen, y1 = top + m + pen;
  line(rgba, width, height, x0, y0, x0, (y0 + y1) / 2, pen);
  line(rgba, width, height, x0, (y0 + y1) / 2, x1 - pen, y1, pen);
  const long head = std::max(2L, side / 3);
  line(rgba, width, height, x1 - head, y1, x1, y1, pen);
  line(rgba, width, height, x1 - pen, y1, x1 - pen, y1 + head, pen);
}

// Rows are taken as packed, hence the stride of width * 4. png_encode refuses a zero side or too
// few bytes, which becomes "".
std::string icon_answer(std::size_t width, std::size_t height, const std::string& rgba) {
  const PngResult r =
      png_encode(PngImage{width, height, width * 4, PngPixels::rgba, rgba}, /*level=*/9);
  if (!r.status.ok()) return "";
  return png_data_url(r.png);
}

}  // namespace zelmo
