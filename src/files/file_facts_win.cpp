// File facts on Windows: the attributes come from the folder entry
// (GetFileAttributesExW opens nothing), so a cloud placeholder is seen as one
// without being recalled. Only a symbolic link or junction is opened, for
// attributes alone, to learn what it leads to.
#include <windows.h>

#include <system_error>

#include "common/wide_text.h"
#include "files/file_facts.h"
#include "files/listing.h"
#include "files/long_path.h"

namespace zelmo {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), path.string());
}

}  // namespace

FileFacts file_facts(const std::filesystem::path& path) {
  const std::wstring name = long_path(path).wstring();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) fail(path);
  FileFacts f;
  f.attributes = data.dwFileAttributes;
  f.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  f.is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A placeholder is a reparse point too; its own entry is the truth about it.
  if (!(f.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || (f.attributes & CLOUD_MASK)) return f;

  HANDLE h = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail(path);
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  const DWORD err = GetLastError();
  CloseHandle(h);
  if (!ok) throw std::system_error(static_cast<int>(err), std::system_category(), path.string());
  f.attributes = info.dwFileAttributes;
  f.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  f.is_dir = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return f;
}

}  // namespace zelmo
