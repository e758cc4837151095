// Taking a colour from anywhere on the screen, and the desktop's colour
// dialog. The bridge calls pick_color() and ask_color() from their own
// threads and block there until the user has finished; on Linux every
// toolkit object lives on the window's thread (reached through `ui`), on
// Windows the windows are made, run and destroyed on the calling thread.
// The portable rules below are pure and safe anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/ui_queue.h"

namespace zelmo {

// The magnifier: N × N cells of Z pixels; the centre cell is the pixel under
// the cursor.
inline constexpr int MAGNIFIER_CELLS = 11;
inline constexpr int MAGNIFIER_ZOOM = 10;
inline constexpr int MAGNIFIER_CANVAS = MAGNIFIER_CELLS * MAGNIFIER_ZOOM;
inline constexpr int MAGNIFIER_CENTRE = MAGNIFIER_CELLS / 2;
// How far the magnifier keeps from the cursor, and how often it follows it.
inline constexpr int MAGNIFIER_OFFSET = 20;
inline constexpr int PICKER_REFRESH_MS = 40;

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct Rgb {
  unsigned char r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Where the magnifier of `width` × `height` goes for the cursor at (x, y):
// right of and below it, flipped to the left (above) when it would pass the
// right (bottom) edge of the screen made of all monitors.
ScreenPoint magnifier_position(int x, int y, int width, int height, const ScreenRect& screen);

// "#rrggbb" in lower case.
std::string color_hex(unsigned char r, unsigned char g, unsigned char b);
inline std::string color_hex(const Rgb& c) { return color_hex(c.r, c.g, c.b); }

// The colour the dialog starts on: only "#" with six hexadecimal digits
// counts; anything else (a colour name, the short "#abc") preselects nothing.
std::optional<Rgb> initial_color(std::string_view initial);

// Shows the picker and waits for the user: "#rrggbb" when they clicked,
// "" when they gave up (right button, Escape). Raises when the picker cannot
// be shown (no display, the pointer cannot be taken).
std::string pick_color(UiQueue* ui);

// Shows the colour dialog titled `title`, modal to the program's window when
// there is one, and waits: "#rrggbb" or "" when cancelled. Raises when the
// dialog cannot be shown.
std::string ask_color(std::string_view initial, std::string_view title, UiQueue* ui);

}  // namespace zelmo
