/*
 * Reads the system clock and converts moments to local calendar fields with localtime_r, which
 * writes to the caller's own struct.
 */
#include <time.h>

#include "common/clock.h"

namespace zelmo {

std::string local_time_text(const char* pattern) {
  time_t now = ::time(nullptr);
  struct tm parts {};
  ::localtime_r(&now, &parts);
  char buf[128];
  // strftime returns 0 when the text does not fit in 128 bytes, which gives an empty string.
  size_t n = ::strftime(buf, sizeof buf, pattern, &parts);
  return std::string(buf, n);
}

std::optional<LocalTime> local_time_at(std::int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm parts {};
  if (::localtime_r(&t, &parts) == nullptr) return std::nullopt;
  // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

LocalTime local_time_now() {
  // The present is always within the calendar the system knows.
  return local_time_at(static_cast<std::int64_t>(::time(nullptr))).value_or(LocalTime{});
}

}  // namespace zelmo
