// Local wall-clock time as text, for log entries and file names.
// Thread-safe (no static buffers).
#pragma once

#include <string>

namespace zelmo {

// The local time now, formatted by strftime `pattern`.
std::string local_time_text(const char* pattern);

}  // namespace zelmo
