// The installer window's size and place: as large as the page wishes, never
// larger than the work area less a margin of one centimetre, never smaller
// than the minimum, one centimetre from the work area's top-left corner.
// Pure; any thread.
#pragma once

#include <optional>

namespace zelmo::setup {

// The desktop in physical pixels: the work area (the screen without the task
// bar or panels), the whole screen and the dots per inch.
struct DesktopMetrics {
  int left = 0, top = 0, right = 0, bottom = 0;
  int screen_width = 0, screen_height = 0;
  int dpi = 96;
};

struct WindowPlace {
  int width = 0;
  int height = 0;
  std::optional<int> x, y;  // none: the window system places it
  bool operator==(const WindowPlace&) const = default;
};

inline constexpr int MIN_WIDTH = 560;
inline constexpr int MIN_HEIGHT = 520;
inline constexpr double WINDOW_MARGIN_CM = 1.0;

// `screen_width` / `screen_height`: the first screen's size in the toolkit's
// units (0 or less when unknown); `metrics`: nothing when they could not be
// read.
WindowPlace window_place(int want_width, int want_height, int screen_width, int screen_height,
                         const std::optional<DesktopMetrics>& metrics, int min_width = MIN_WIDTH,
                         int min_height = MIN_HEIGHT);

}  // namespace zelmo::setup
