// Folder enumeration on Windows: FindFirstFileExW hands over attributes, size
// and write time with each name, so no entry is opened (opening a cloud
// placeholder would start its download).
#include <windows.h>

#include "common/text.h"
#include "common/wide_text.h"
#include "common/windows_error.h"
#include "files/listing.h"

namespace zelmo {
namespace {

// Paths beyond MAX_PATH need the extended-length prefix.
std::wstring search_pattern(const std::string& path) {
  std::string p = path;
  if (p.empty() || p.back() != '\\') p += '\\';
  p += '*';
  if (p.size() >= MAX_PATH && !starts_with(p, "\\\\?\\")) {
    if (starts_with(p, "\\\\"))
      p = "\\\\?\\UNC\\" + p.substr(2);
    else
      p = "\\\\?\\" + p;
  }
  return to_wide(p);
}

DirRead failure(DWORD err, const std::string& path) {
  ReadFailure kind = ReadFailure::other;
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
      kind = ReadFailure::not_found;
      break;
    case ERROR_ACCESS_DENIED:
      kind = ReadFailure::denied;
      break;
    case ERROR_DIRECTORY:
      kind = ReadFailure::not_folder;
      break;
    default:
      break;
  }
  // "file.txt\*" fails as a missing path; say what the user really asked for.
  if (kind == ReadFailure::not_found) {
    DWORD a = GetFileAttributesW(to_wide(path).c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
      kind = ReadFailure::not_folder;
  }
  DirRead r;
  r.failed = true;
  r.error = failure_text(kind, windows_error_text(err));
  return r;
}

double unix_seconds(const FILETIME& ft) {
  ULARGE_INTEGER t;
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  // 100-ns ticks since 1601 -> seconds since 1970.
  return (static_cast<double>(t.QuadPart) - 116444736000000000.0) / 1e7;
}

}  // namespace

// Only name-surrogate reparse points (symbolic links, junctions) are links:
// cloud placeholders are reparse points too, but ordinary files to the user.
// The search hands the reparse tag over with the name, so no entry is opened;
// a link is listed as enumerated, its target not looked up.
DirRead read_dir_entries(const std::string& path, Links /*links*/) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileExW(search_pattern(path).c_str(), FindExInfoBasic, &fd,
                              FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  DirRead out;
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    // An empty drive root has no "." entry, so the search finds nothing at all.
    if (err == ERROR_FILE_NOT_FOUND) {
      DWORD a = GetFileAttributesW(to_wide(path).c_str());
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return out;
    }
    return failure(err, path);
  }
  do {
    const wchar_t* n = fd.cFileName;
    if ((n[0] == L'.' && n[1] == 0) || (n[0] == L'.' && n[1] == L'.' && n[2] == 0)) continue;
    DirEntry e;
    e.name = from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(n), wcslen(n)));
    e.attributes = fd.dwFileAttributes;
    e.is_dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.link = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
             IsReparseTagNameSurrogate(fd.dwReserved0);
    e.size = (static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    e.mtime = unix_seconds(fd.ftLastWriteTime);
    out.entries.push_back(std::move(e));
  } while (FindNextFileW(h, &fd));
  DWORD err = GetLastError();
  FindClose(h);
  if (err != ERROR_NO_MORE_FILES) return failure(err, path);
  return out;
}

}  // namespace zelmo
