/*
 * Turns pixels already read from the screen into the JSON answer for the feedback form. A
 * platform's capture() can test its window picture with _blank, then hands the pixels it settled
 * on to capture_record, which encodes them and answers through capture_failure when the encoder
 * refuses. No state is kept between calls.
 */
#include "feedback/capture.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "icons/png_writer.h"

namespace zelmo::feedback {

std::string capture_name(const std::tm& local) {
  char text[64];
  // strftime returns 0 when the text does not fit, which makes the name empty instead of exposing
  // unset bytes.
  const std::size_t n = std::strftime(text, sizeof text, "画面_%Y%m%d_%H%M%S.png", &local);
  return std::string(text, n);
}

bool _blank(std::string_view bgra, int width, int height) {
  const std::size_t area =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  // About 400 samples whatever the size: enough to meet any drawn detail,
  // few enough to cost nothing on a large screen.
  const std::size_t step = std::max<std::size_t>(4, area / 400) * 4;
  // Also keeps the unsigned subtraction below from wrapping on an empty buffer.
  if (bgra.size() <= 4) return true;
  const std::size_t end = bgra.size() - 4;
  for (std::size_t i = 0; i < end; i += step)
    if (bgra.compare(i, 3, bgra, 0, 3) != 0) return false;
  return true;
}

json capture_failure(std::string message) {
  return json{{"ok", false}, {"message", std::move(message)}};
}

json capture_record(const CapturePixels& pixels, const std::tm& local) {
  PngImage image;
  // Clamped before the cast, since a negative int would become an enormous size_t.
  image.width = static_cast<std::size_t>(std::max(pixels.width, 0));
  image.height = static_cast<std::size_t>(std::max(pixels.height, 0));
  image.stride = image.width * 4;
  image.pixels = PngPixels::bgra;
  image.data = pixels.bgra;
  const PngResult png = png_encode(image, 6);
  if (!png.status.ok()) return capture_failure("画像を作れません: " + png.status.text);
  const std::string size = std::to_string(pixels.width) + "×" + std::to_string(pixels.height);
  return json{{"ok", true},
              {"name", capture_name(local)},
              {"mime", "image/png"},
              {"data", png_data_url(png.png)},
              {"width", pixels.width},
              {"height", pixels.height},
              {"message", "画面を取り込みました（" + size + "）"}};
}

}  // namespace zelmo::feedback
