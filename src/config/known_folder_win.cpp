// Known folders on Windows: the shell's answer (SHGetKnownFolderPath) and the
// per-user "User Shell Folders" registry value; the registered value wins when
// it names an existing folder other than the standard location.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "config/expand.h"
#include "config/known_folder.h"

namespace zelmo {
namespace {

struct KnownDef {
  const char* name;
  const wchar_t* id;
  const wchar_t* value_name;
};

// The value names are not the folder names throughout: Documents is registered as "Personal", and
// Downloads under the same GUID string as its id.
const KnownDef KNOWN[] = {
    {"Desktop", L"{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}", L"Desktop"},
    {"Documents", L"{FDD39AD0-238F-46AF-ADB4-6C85480369C7}", L"Personal"},
    {"Downloads", L"{374DE290-123F-4565-9164-39C4925E467B}",
     L"{374DE290-123F-4565-9164-39C4925E467B}"},
};

std::string narrow(const wchar_t* s, size_t n) {
  // The cast relies on wchar_t being 16 bits wide on Windows.
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(s), n));
}

std::string hresult_text(HRESULT hr) {
  char buf[32];
  snprintf(buf, sizeof buf, "HRESULT 0x%08lX", static_cast<unsigned long>(hr));
  return buf;
}

std::string registry_value(const wchar_t* value_name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER,
                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                    0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  DWORD type = 0, size = 0;
  std::string out;
  if (RegQueryValueExW(key, value_name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    // Registry strings may lack their terminating zero, so one zeroed element is added: a size of
    // 20 bytes gives 11 elements, the last of which the second query cannot fill.
    std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, value_name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                         &size) == ERROR_SUCCESS) {
      // The call without a buffer returns the length needed, terminator included, or 0 on failure;
      // wcslen below leaves the terminator out again.
      DWORD need = ExpandEnvironmentStringsW(buf.data(), nullptr, 0);
      std::vector<wchar_t> expanded(need + 1, L'\0');
      if (need && ExpandEnvironmentStringsW(buf.data(), expanded.data(), need))
        out = narrow(expanded.data(), wcslen(expanded.data()));
    }
  }
  // The checks above are nested instead of returning early, so that the opened key is closed here
  // whichever of them fails.
  RegCloseKey(key);
  return out;
}

}  // namespace

KnownFolderProbe probe_known_folder(std::string_view name) {
  KnownFolderProbe probe;
  const KnownDef* def = nullptr;
  for (const KnownDef& k : KNOWN)
    if (name == k.name) def = &k;
  if (!def) {
    probe.system_error = "unknown folder name";
    return probe;
  }
  GUID id;
  HRESULT hr = CLSIDFromString(def->id, &id);
  if (SUCCEEDED(hr)) {
    PWSTR path = nullptr;
    hr = SHGetKnownFolderPath(id, 0, nullptr, &path);
    if (SUCCEEDED(hr) && path) probe.system = narrow(path, wcslen(path));
    // The shell's buffer belongs to the caller and must be freed even when the call failed; null
    // is accepted.
    CoTaskMemFree(path);
  }
  if (FAILED(hr)) probe.system_error = hresult_text(hr);
  // Asked even when the shell's answer failed, so that choose_known_folder can still use a
  // registered folder.
  probe.registered = registry_value(def->value_name);
  return probe;
}

}  // namespace zelmo
