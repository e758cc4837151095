// Screen capture for the feedback form: a picture of the program's window
// (or of the whole desktop) as a PNG data URL with a file name, ready to go
// into a report as one of its images. capture() runs on the bridge thread
// that calls it; the desktop's toolkit work it needs goes to the window's
// thread through `ui`. The portable helpers are pure and safe anywhere.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/ui_queue.h"

namespace zelmo::feedback {

// Pixels as read from the screen: `height` rows from top to bottom, four
// bytes per pixel (blue, green, red, alpha), no gaps between rows.
struct CapturePixels {
  int width = 0;
  int height = 0;
  std::string bgra;
};

// "画面_%Y%m%d_%H%M%S.png" for the local time `local`.
std::string capture_name(const std::tm& local);

// True when a picture is one flat colour, the sign of a window that failed
// to draw itself: about 400 pixels spread over the buffer are compared with
// the first by blue, green and red (alpha does not count). A buffer with no
// sample after the first pixel counts as blank too.
bool _blank(std::string_view bgra, int width, int height);

// The capture record for taken pixels: PNG (RGB, level 6) as a data URL with
// the name for `local`; `ok` false with "画像を作れません: {}" when encoding fails.
json capture_record(const CapturePixels& pixels, const std::tm& local);

// The failure record: `ok` false and `message`.
json capture_failure(std::string message);

// Takes the picture: `mode` "screen" gives the whole desktop, anything else
// the program's window. Never raises; every failure is an `ok` false record.
json capture(std::string_view mode, UiQueue* ui);

}  // namespace zelmo::feedback
