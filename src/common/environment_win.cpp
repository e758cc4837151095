// Environment access on Windows, where variable names ignore case anyway.
#include <windows.h>

#include <vector>

#include "common/environment.h"
#include "common/text.h"

namespace zelmo {

std::optional<std::string> env_value(std::string_view name) {
  std::u16string wname = to_utf16(name);
  const auto* key = reinterpret_cast<const wchar_t*>(wname.c_str());
  DWORD n = GetEnvironmentVariableW(key, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::vector<wchar_t> buf(n);
  // The first call counts the terminating null and this one does not: for the value "abc" n goes
  // from 4 to 3, so the view below ends before the null.
  n = GetEnvironmentVariableW(key, buf.data(), n);
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf.data()), n));
}

std::string profile_folder() { return env_value("USERPROFILE").value_or(""); }

}  // namespace zelmo
