/*
 * Words the time-out message, writing a whole limit without decimals (120.0 as "120") and others
 * in the shortest form that reads back unchanged (0.05).
 */
#include "ocr/ocr_thread.h"

#include <charconv>
#include <cmath>

namespace zelmo {

std::string ocr_timeout_text(std::string_view label, double limit_sec) {
  std::string seconds;
  // The bound keeps the cast to long long in range.
  if (std::isfinite(limit_sec) && limit_sec == std::floor(limit_sec) &&
      std::fabs(limit_sec) < 1e15) {
    seconds = std::to_string(static_cast<long long>(limit_sec));
  } else {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, limit_sec);
    seconds = ec == std::errc() ? std::string(buf, end) : std::to_string(limit_sec);
  }
  return std::string(label) + "が終わりませんでした（" + seconds + " 秒待ちました）";
}

}  // namespace zelmo
