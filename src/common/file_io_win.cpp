// Win32 file calls behind file_io.h.
#include <windows.h>

#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "common/windows_error.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

bool is_access_denied(DWORD err) {
  return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ||
         err == ERROR_LOCK_VIOLATION || err == ERROR_WRITE_PROTECT;
}

[[noreturn]] void fail(DWORD err, const fs::path& path) {
  throw FileError("[WinError " + std::to_string(err) + "] " + windows_error_text(err) + ": '" +
                      path_to_utf8(path) + "'",
                  is_access_denied(err));
}

// ERROR_DIRECTORY_NOT_SUPPORTED, "an operation is not supported on a
// directory"; older SDK headers lack its name.
constexpr DWORD FOLDER_NOT_SUPPORTED = 336;

bool is_folder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The attributes a replacement takes over from the file it replaces; the
// read-only one never gets that far.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

// Windows names are UTF-16 and the page's text is UTF-8, so no byte of a name
// needs a stand-in here.
std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

std::optional<std::string> read_file(const fs::path& path) {
  // Sharing deletion too: a replacement of the file may land while it is read.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return std::nullopt;
    // A folder refuses to open as a file with "access denied", which no
    // right or closed program would cure.
    if (err == ERROR_ACCESS_DENIED && is_folder(path)) err = FOLDER_NOT_SUPPORTED;
    fail(err, path);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      DWORD err = GetLastError();
      CloseHandle(h);
      fail(err, path);
    }
    if (got == 0) break;
    out.append(buf, got);
  }
  CloseHandle(h);
  return out;
}

void write_file_atomic(const fs::path& requested, std::string_view bytes) {
  const fs::path target = resolve_links(requested);
  // A read-only file stays as the user made it, administrators included.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    fail(ERROR_ACCESS_DENIED, requested);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    fail(FOLDER_NOT_SUPPORTED, requested);
  fs::path tmp = target;
  tmp += L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(GetCurrentThreadId());
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(GetLastError(), requested);
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(h, bytes.data() + done, chunk, &put, nullptr)) {
      DWORD err = GetLastError();
      CloseHandle(h);
      DeleteFileW(tmp.c_str());
      fail(err, requested);
    }
    done += put;
  }
  if (!FlushFileBuffers(h)) {
    DWORD err = GetLastError();
    CloseHandle(h);
    DeleteFileW(tmp.c_str());
    fail(err, requested);
  }
  if (!CloseHandle(h)) {
    DWORD err = GetLastError();
    DeleteFileW(tmp.c_str());
    fail(err, requested);
  }
  // A hidden or system file stays so; set before the rename, so that the
  // file never shows without them.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & KEPT_ATTRIBUTES) &&
      !SetFileAttributesW(tmp.c_str(), attributes & KEPT_ATTRIBUTES)) {
    DWORD err = GetLastError();
    DeleteFileW(tmp.c_str());
    fail(err, requested);
  }
  // ReplaceFileW keeps the replaced file's access rights and creation time.
  BOOL ok = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
                ? ReplaceFileW(target.c_str(), tmp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                : MoveFileExW(tmp.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    DWORD err = GetLastError();
    DeleteFileW(tmp.c_str());
    fail(err, requested);
  }
}

void append_file(const fs::path& path, std::string_view bytes) {
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(GetLastError(), path);
  DWORD put = 0;
  BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  DWORD err = ok ? ERROR_HANDLE_DISK_FULL : GetLastError();
  CloseHandle(h);
  if (!ok || put != bytes.size()) fail(err, path);
}

}  // namespace zelmo
