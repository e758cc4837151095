// Case and character classes from Windows' own tables, so the Windows program
// needs no ICU.
#include <windows.h>

#include <string>

#include "common/text.h"
#include "common/wide_text.h"

namespace zelmo {

namespace {

bool is_letter(wchar_t c) {
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_ALPHA);
}

// Windows' tables fold every capital sigma to the medial form; Unicode's
// rule (as on the other system) gives the final form at the end of a word:
// after a letter and not before one.
void apply_final_sigma(const std::wstring& src, std::wstring& dst) {
  constexpr wchar_t CAPITAL_SIGMA = 0x03A3, FINAL_SIGMA = 0x03C2;
  for (std::size_t i = 1; i < src.size(); ++i) {
    if (src[i] != CAPITAL_SIGMA || !is_letter(src[i - 1])) continue;
    if (i + 1 < src.size() && is_letter(src[i + 1])) continue;
    dst[i] = FINAL_SIGMA;
  }
}

}  // namespace

std::string to_lower(std::string_view s) {
  const std::wstring src = to_wide(s);
  if (src.empty()) return {};
  // The invariant locale: the same result for every user, which keys need.
  // LCMAP_LINGUISTIC_CASING folds by Unicode rather than the file system's
  // upper-case table.
  const DWORD flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
  const int size = static_cast<int>(src.size());
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, src.data(), size, nullptr, 0, nullptr,
                              nullptr, 0);
  if (n <= 0) return ascii_lower(s);  // better a partial fold than none
  std::wstring dst(static_cast<std::size_t>(n), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, flags, src.data(), size, dst.data(), n, nullptr, nullptr,
                    0) != n)
    return ascii_lower(s);
  if (dst.size() == src.size()) apply_final_sigma(src, dst);
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(dst.data()), dst.size()));
}

bool is_alnum_code_point(char32_t c) {
  std::u16string units;
  if (c >= 0x10000) {
    units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    units.push_back(static_cast<char16_t>(c));
  }
  WORD types[2] = {0, 0};
  if (!GetStringTypeW(CT_CTYPE1, reinterpret_cast<const wchar_t*>(units.data()),
                      static_cast<int>(units.size()), types))
    return false;
  return (types[0] & (C1_ALPHA | C1_DIGIT)) != 0;
}

}  // namespace zelmo
