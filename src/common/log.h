// The program's log: one entry per call appended to a log file, stamped with
// the local time, trailing white space dropped, every line break as CR LF,
// UTF-8 without a byte-order mark. Never fails and never reports its own
// failures. Any thread may log at any time: each entry is appended by one
// write, so entries of concurrent threads never interleave.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelmo {

// The bytes of one entry for `message` at the time stamp `stamp`
// ("%Y-%m-%d %H:%M:%S").
std::string format_log_entry(std::string_view stamp, std::string_view message);

// Appends one entry to `log_file`.
void write_log(const std::filesystem::path& log_file, std::string_view message) noexcept;

}  // namespace zelmo
