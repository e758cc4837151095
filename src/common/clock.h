// Local wall-clock time as text, for log entries and file names.
// Thread-safe (no static buffers).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelmo {

// The local time now, formatted by strftime `pattern`.
std::string local_time_text(const char* pattern);

// A moment as the local calendar shows it, to the second.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local time now.
LocalTime local_time_now();

// The local time of a moment given in seconds since 1970 UTC; nothing when the
// system cannot place it (before 1970 on Windows, or beyond its calendar).
std::optional<LocalTime> local_time_at(std::int64_t unix_seconds);

}  // namespace zelmo
