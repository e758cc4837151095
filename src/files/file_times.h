// Modification times of entries to the full precision the file system keeps
// (nanoseconds on Linux, 100-nanosecond ticks on Windows), which the C++
// library's Windows build rounds to whole seconds. Used by the copy code and
// its tests; blocking; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

namespace zelmo {

// Nanoseconds since 1970-01-01 UTC.
struct FileTime {
  std::int64_t ns = 0;
  auto operator<=>(const FileTime&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FileTime& t) { return os << t.ns << "ns"; }

// The modification time of the entry itself (a link is not followed);
// nothing when it cannot be read.
std::optional<FileTime> modification_time(const std::filesystem::path& path);

// Sets the modification time of the entry itself, leaving its access time.
// Answers true on success; the reason goes to `ec` otherwise.
bool set_modification_time(const std::filesystem::path& path, FileTime time, std::error_code& ec);

}  // namespace zelmo
