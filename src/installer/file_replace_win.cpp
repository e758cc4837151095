// Replacing on Windows: MoveFileExW over the target. A running program or a
// file another process holds without sharing deletion refuses it with an
// access-denied or sharing-violation code, which the install then answers by
// setting the held file aside.
#include <windows.h>

#include <string>

#include "common/file_io.h"
#include "common/windows_error.h"
#include "installer/file_replace.h"

namespace zelmo::installer {

void rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return;
  const DWORD err = GetLastError();
  const bool denied = err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ||
                      err == ERROR_LOCK_VIOLATION || err == ERROR_USER_MAPPED_FILE ||
                      err == ERROR_WRITE_PROTECT;
  throw FileError("[WinError " + std::to_string(err) + "] " + windows_error_text(err) + ": '" +
                      path_to_utf8(to) + "'",
                  denied);
}

}  // namespace zelmo::installer
