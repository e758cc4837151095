// UTF-8 as the wide strings that Windows calls take. Included by the Windows
// platform files only, where wchar_t holds UTF-16. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"

namespace zelmo {

inline std::wstring to_wide(std::string_view s) {
  const std::u16string w = to_utf16(s);
  return std::wstring(w.begin(), w.end());
}

}  // namespace zelmo
