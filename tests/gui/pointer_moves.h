// xdotool steps for a drag under the test display: the pointer travels in
// steps and then wiggles over the target, because each program answers every
// move and a drop counts only once the target has said it takes it.
// Test-only; pure string building.
#pragma once

#include <string>

namespace zelmo::testing {

inline std::string xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// " mousemove … sleep …" from (from_x, from_y) to (x, y); no button action.
inline std::string moves_to(int from_x, int from_y, int x, int y) {
  std::string cmd;
  for (int step = 1; step <= 6; ++step)
    cmd += " mousemove " + xy(from_x + (x - from_x) * step / 6, from_y + (y - from_y) * step / 6) +
           " sleep 0.2";
  for (int wiggle = 1; wiggle <= 3; ++wiggle)
    cmd += " mousemove " + xy(x + wiggle, y) + " sleep 0.3";
  return cmd;
}

// A whole drag: press at the start, travel, release over the target.
inline std::string drag_command(int from_x, int from_y, int to_x, int to_y) {
  return "xdotool mousemove " + xy(from_x, from_y) + " sleep 0.3 mousedown 1 sleep 0.3" +
         moves_to(from_x, from_y, to_x, to_y) + " mouseup 1";
}

}  // namespace zelmo::testing
