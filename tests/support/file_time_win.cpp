/*
 * Converts the file-clock time to a FILETIME, opens the path with the right to write attributes
 * only, and sets the modification time; the null arguments leave the creation and access times
 * alone. A failed open or set throws runtime_error.
 */
#include <windows.h>

#include <chrono>
#include <stdexcept>

#include "support/file_time.h"

namespace zelmo::testing {

void set_modified(const std::filesystem::path& path, std::filesystem::file_time_type when) {
  // FILETIME counts 100 ns steps since 1601; the system clock since 1970.
  const auto since_1970 =
      std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
          std::chrono::file_clock::to_sys(when).time_since_epoch());
  // A time before 1970 has a negative count; the unsigned sum wraps back, so -1 gives
  // 116444735999999999.
  const unsigned long long ticks =
      static_cast<unsigned long long>(since_1970.count()) + 116444736000000000ULL;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  const BOOL ok = SetFileTime(h, nullptr, nullptr, &ft);
  // Closed before the result is checked, so the throw below leaks no handle.
  CloseHandle(h);
  if (!ok) throw std::runtime_error("cannot set the time of " + path.string());
}

}  // namespace zelmo::testing
