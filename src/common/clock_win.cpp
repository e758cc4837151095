/*
 * Formats the current local time with strftime; a result too long for the buffer comes back empty.
 */
#include <time.h>

#include "common/clock.h"

namespace zelmo {

std::string local_time_text(const char* pattern) {
  time_t now = ::time(nullptr);
  struct tm parts {};
  ::localtime_s(&parts, &now);
  char buf[128];
  size_t n = ::strftime(buf, sizeof buf, pattern, &parts);
  return std::string(buf, n);
}

}  // namespace zelmo
