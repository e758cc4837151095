// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces the target, and
// without MOVEFILE_COPY_ALLOWED it refuses other volumes, which the caller
// handles by copying. Every call takes the extended form of its paths.
#include <windows.h>

#include <cerrno>

#include "common/text.h"
#include "common/windows_error.h"
#include "common/windows_handle.h"
#include "files/file_ops_platform.h"
#include "files/file_times.h"
#include "files/long_path.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

// The attributes a folder's copy takes over from its source.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

void assign_last_error(std::error_code& ec) {
  ec.assign(static_cast<int>(GetLastError()), std::system_category());
}

// The Windows code for the errors the C library reports by number.
DWORD windows_code(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_SUCCESS;
  }
}

}  // namespace

bool rename_no_replace(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
  if (MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), 0)) return true;
  const DWORD err = GetLastError();
  if (err == ERROR_NOT_SAME_DEVICE)
    ec = std::make_error_code(std::errc::cross_device_link);
  else if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
    ec = std::make_error_code(std::errc::file_exists);
  else
    ec.assign(static_cast<int>(err), std::system_category());
  return false;
}

std::vector<fs::path> folder_entries(const fs::path& folder, std::error_code& ec) {
  ec.clear();
  std::vector<fs::path> out;
  const fs::path pattern = long_path(folder) / L"*";
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A drive root without entries has not even "." to find.
    if (err == ERROR_FILE_NOT_FOUND) return out;
    ec.assign(static_cast<int>(err), std::system_category());
    return out;
  }
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    out.push_back(folder / name);
  } while (FindNextFileW(h, &data));
  const DWORD err = GetLastError();
  FindClose(h);
  if (err != ERROR_NO_MORE_FILES) {
    ec.assign(static_cast<int>(err), std::system_category());
    out.clear();
  }
  return out;
}

bool create_folder(const fs::path& path, std::error_code& ec) {
  ec.clear();
  if (CreateDirectoryW(long_path(path).c_str(), nullptr)) return true;
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
    ec = std::make_error_code(std::errc::file_exists);
  else
    ec.assign(static_cast<int>(err), std::system_category());
  return false;
}

bool remove_entry(const fs::path& path, std::error_code& ec) {
  ec.clear();
  const fs::path p = long_path(path);
  const DWORD attrs = GetFileAttributesW(p.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    assign_last_error(ec);
    return false;
  }
  // The entry's own read-only attribute does not keep it, as its own mode does
  // not on Linux: the copy that replaces it is already whole. It comes back
  // when the entry stays.
  const bool read_only = attrs & FILE_ATTRIBUTE_READONLY;
  if (read_only &&
      !SetFileAttributesW(p.c_str(), attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
    assign_last_error(ec);
    return false;
  }
  // A link to a folder is a folder entry and goes with RemoveDirectoryW, which
  // removes the link and never what it points to.
  const BOOL ok =
      (attrs & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(p.c_str()) : DeleteFileW(p.c_str());
  if (ok) return true;
  assign_last_error(ec);
  if (read_only) (void)SetFileAttributesW(p.c_str(), attrs);  // best effort
  return false;
}

void make_removable(const fs::path& path) {
  const fs::path p = long_path(path);
  const DWORD attrs = GetFileAttributesW(p.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
    (void)SetFileAttributesW(p.c_str(), attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

void keep_folder_details(const fs::path& src, const fs::path& dst) {
  const DWORD attrs = GetFileAttributesW(long_path(src).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return;
  std::error_code ec;
  if (const auto time = modification_time(src)) set_modification_time(dst, *time, ec);
  const DWORD kept = attrs & KEPT_ATTRIBUTES;
  // Best effort, as the time.
  (void)SetFileAttributesW(long_path(dst).c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
}

std::string error_text(const std::error_code& ec) {
  if (ec.category() == std::system_category())
    return windows_error_text(static_cast<unsigned long>(ec.value()));
  if (ec.category() == std::generic_category()) {
    if (const DWORD code = windows_code(ec.value())) return windows_error_text(code);
  }
  return ec.message();
}

}  // namespace zelmo
