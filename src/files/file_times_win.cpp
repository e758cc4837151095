// GetFileTime and SetFileTime on a handle to the entry itself: FILETIME keeps
// 100-nanosecond ticks, where the C library's stat keeps whole seconds.
#include <windows.h>

#include "common/windows_handle.h"
#include "files/file_times.h"
#include "files/long_path.h"

namespace zelmo {

namespace {

// 100-ns ticks from 1601-01-01 to 1970-01-01.
constexpr std::int64_t EPOCH_TICKS = 116444736000000000LL;

// CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and
// FILE_FLAG_OPEN_REPARSE_POINT makes it open a link itself, not its target. The caller must close
// the handle and check for INVALID_HANDLE_VALUE, which is not null.
HANDLE open_entry(const std::filesystem::path& path, DWORD access) {
  return CreateFileW(long_path(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

std::optional<FileTime> modification_time(const std::filesystem::path& path) {
  WindowsHandle h(open_entry(path, FILE_READ_ATTRIBUTES));
  if (h.h == INVALID_HANDLE_VALUE) return std::nullopt;
  FILETIME ft{};
  if (!GetFileTime(h.h, nullptr, nullptr, &ft)) return std::nullopt;
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  // The epoch is subtracted before scaling because 116444736000000000 * 100 would overflow 64
  // signed bits. One tick past the epoch gives 100 ns, one tick before it -100 ns.
  return FileTime{(static_cast<std::int64_t>(t.QuadPart) - EPOCH_TICKS) * 100};
}

bool set_modification_time(const std::filesystem::path& path, FileTime time, std::error_code& ec) {
  ec.clear();
  WindowsHandle h(open_entry(path, FILE_WRITE_ATTRIBUTES));
  if (h.h == INVALID_HANDLE_VALUE) {
    ec.assign(static_cast<int>(GetLastError()), std::system_category());
    return false;
  }
  ULARGE_INTEGER t;
  // Anything finer than a tick is cut off toward zero: 199 ns is stored as one tick and reads back
  // as 100 ns.
  t.QuadPart = static_cast<ULONGLONG>(time.ns / 100 + EPOCH_TICKS);
  FILETIME ft;
  ft.dwLowDateTime = t.LowPart;
  ft.dwHighDateTime = t.HighPart;
  if (!SetFileTime(h.h, nullptr, nullptr, &ft)) {
    ec.assign(static_cast<int>(GetLastError()), std::system_category());
    return false;
  }
  return true;
}

}  // namespace zelmo
