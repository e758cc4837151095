// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces the target, and
// without MOVEFILE_COPY_ALLOWED it refuses other volumes, which the caller
// handles by copying.
#include <windows.h>

#include "files/file_ops_platform.h"

namespace zelmo {

namespace fs = std::filesystem;

bool rename_no_replace(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
  const DWORD err = GetLastError();
  if (err == ERROR_NOT_SAME_DEVICE)
    ec = std::make_error_code(std::errc::cross_device_link);
  else if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
    ec = std::make_error_code(std::errc::file_exists);
  else
    ec.assign(static_cast<int>(err), std::system_category());
  return false;
}

}  // namespace zelmo
