// The user's known folders as the shell answers them.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <cwchar>
#include <string>

#include "common/text.h"
#include "files/places.h"

namespace zelmo {

// Maps the kind to a known-folder id and asks the shell; an unknown kind leaves the id null and
// must return before it is dereferenced.
std::string user_place_path(const std::string& kind) {
  const KNOWNFOLDERID* id = nullptr;
  if (kind == "home")
    id = &FOLDERID_Profile;
  else if (kind == "desktop")
    id = &FOLDERID_Desktop;
  else if (kind == "documents")
    id = &FOLDERID_Documents;
  else if (kind == "downloads")
    id = &FOLDERID_Downloads;
  else if (kind == "pictures")
    id = &FOLDERID_Pictures;
  if (!id) return "";
  PWSTR path = nullptr;
  std::string out;
  // wchar_t is 16 bits wide on Windows, so the shell's text can be read as UTF-16.
  if (SUCCEEDED(SHGetKnownFolderPath(*id, 0, nullptr, &path)) && path)
    out = from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(path), wcslen(path)));
  // The caller must free the buffer even when the query failed; null is accepted.
  CoTaskMemFree(path);
  return out;
}

}  // namespace zelmo
