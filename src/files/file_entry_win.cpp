// GetFileAttributesW, reparse tags, GetFileInformationByHandle and
// GetFinalPathNameByHandleW behind file_entry.h. Only name-surrogate reparse
// points (symbolic links, junctions) count as links: cloud placeholders and
// deduplicated files are reparse points too, but they are ordinary files and
// folders to the user.
#include <windows.h>

#include <string>
#include <vector>

#include "common/windows_handle.h"
#include "files/file_entry.h"
#include "files/long_path.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

using Handle = WindowsHandle;

// Folders can only be opened with backup semantics; no access right is needed
// to read an item's identity or final path.
HANDLE open_for_query(const fs::path& path, Follow follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (follow == Follow::never) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return CreateFileW(long_path(path).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     flags, nullptr);
}

bool is_name_surrogate(const fs::path& path) {
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileExW(long_path(path).c_str(), FindExInfoBasic, &data,
                              FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return IsReparseTagNameSurrogate(data.dwReserved0);
}

}  // namespace

EntryKind entry_kind(const fs::path& path, std::error_code& ec) {
  ec.clear();
  const DWORD attrs = GetFileAttributesW(long_path(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND && err != ERROR_INVALID_NAME)
      ec.assign(static_cast<int>(err), std::system_category());
    return EntryKind::missing;
  }
  if ((attrs & FILE_ATTRIBUTE_REPARSE_POINT) && is_name_surrogate(path)) return EntryKind::link;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::folder;
  if (attrs & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
  return EntryKind::file;
}

std::optional<FileIdentity> file_identity(const fs::path& path, Follow follow) {
  Handle h(open_for_query(path, follow));
  if (h.h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.h, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<fs::path> real_path(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  Handle h(open_for_query(path, Follow::links));
  if (h.h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.h, buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      std::wstring s(buf.data(), n);
      // The answer always has the long-path prefix; paths from the page never do.
      if (s.rfind(L"\\\\?\\UNC\\", 0) == 0)
        s = L"\\\\" + s.substr(8);
      else if (s.rfind(L"\\\\?\\", 0) == 0)
        s = s.substr(4);
      return fs::path(s);
    }
    buf.resize(n + 1);
  }
}

}  // namespace zelmo
