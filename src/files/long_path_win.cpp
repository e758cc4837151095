// "\\?\" and "\\?\UNC\" prefixes for full drive and server paths that
// reach the limit. Shorter paths keep the plain form, whose rules the user
// knows: it drops a name's trailing dots and spaces, and the extended form
// would make such names, which other programs then cannot open.
#include <windows.h>

#include <string>

#include "files/long_path.h"

namespace zelmo {

namespace {

// CreateDirectoryW stops 12 characters short of MAX_PATH, to leave room for a
// file name of the old 8.3 form.
constexpr std::size_t PLAIN_LIMIT = MAX_PATH - 12;

}  // namespace

std::filesystem::path long_path(const std::filesystem::path& path) {
  const std::wstring& raw = path.native();
  if (raw.size() < PLAIN_LIMIT || raw.rfind(L"\\\\?\\", 0) == 0) return path;
  std::wstring p = path.lexically_normal().make_preferred().native();
  const bool drive = p.size() >= 3 && p[1] == L':' && p[2] == L'\\' &&
                     ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
  // "\\.\" names devices, which have no extended form.
  const bool server = p.size() > 2 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'.' &&
                      p[2] != L'?' && p[2] != L'\\';
  if (drive) return std::filesystem::path(L"\\\\?\\" + p);
  if (server) return std::filesystem::path(L"\\\\?\\UNC\\" + p.substr(2));
  return path;
}

}  // namespace zelmo
