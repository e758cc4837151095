/*
 * Computes the window's size and corner in the toolkit's units. Without a screen size the wish is
 * returned unchanged; without metrics it is only capped by a share of the screen, and no position
 * is given. With both, the minimum size wins over the margin.
 */
#include "setup/window_place.h"

#include <algorithm>
#include <cmath>

namespace zelmo::setup {

WindowPlace window_place(int want_w, int want_h, int sw, int sh,
                         const std::optional<DesktopMetrics>& metrics, int min_w, int min_h) {
  if (sw <= 0 || sh <= 0) return {want_w, want_h, std::nullopt, std::nullopt};
  if (!metrics || metrics->screen_width <= 0 || metrics->screen_height <= 0) {
    const int w = std::min(want_w, std::max(min_w, static_cast<int>(sw * 0.9)));
    const int h = std::min(want_h, std::max(min_h, static_cast<int>(sh * 0.85)));
    return {w, h, std::nullopt, std::nullopt};
  }
  const DesktopMetrics& m = *metrics;
  // Under display scaling the toolkit's units are not physical pixels: the
  // work area is carried over as a share of the whole screen.
  const double kx = static_cast<double>(sw) / m.screen_width;
  const double ky = static_cast<double>(sh) / m.screen_height;
  const int x = static_cast<int>(m.left * kx);
  const int y = static_cast<int>(m.top * ky);
  const int w = static_cast<int>((m.right - m.left) * kx);
  const int h = static_cast<int>((m.bottom - m.top) * ky);
  const int dpi = m.dpi > 0 ? m.dpi : 96;
  int margin = static_cast<int>(std::nearbyint(dpi / 2.54 * WINDOW_MARGIN_CM * kx));
  // On a small work area the margin shrinks to an eighth of the shorter side, but not below 8
  // units.
  margin = std::max(8, std::min({margin, w / 8, h / 8}));
  const int width = std::max(min_w, std::min(want_w, w - 2 * margin));
  const int height = std::max(min_h, std::min(want_h, h - 2 * margin));
  // The far edge is held inside first, then the near corner wins: a 560 wide window on a 500 wide
  // area gets min(38, -60), raised to 0.
  const int px = std::max(x, std::min(x + margin, x + w - width));
  const int py = std::max(y, std::min(y + margin, y + h - height));
  return {width, height, px, py};
}

}  // namespace zelmo::setup
