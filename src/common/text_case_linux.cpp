// Case and character classes from ICU.
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "common/text.h"

namespace zelmo {

std::string to_lower(std::string_view s) {
  const std::u16string src = to_utf16(s);
  if (src.empty()) return {};
  // Lower-casing can change the length (e.g. U+0130 becomes two code units),
  // so retry once with the size ICU asks for.
  std::vector<UChar> dst(src.size() + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    // "" is the root locale: the same result for every user, which keys need.
    const int32_t n = u_strToLower(dst.data(), static_cast<int32_t>(dst.size()),
                                   reinterpret_cast<const UChar*>(src.data()),
                                   static_cast<int32_t>(src.size()), "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      dst.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(err)) break;
    return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(dst.data()),
                                          static_cast<std::size_t>(n)));
  }
  return ascii_lower(s);  // ICU failure: better a partial fold than none
}

bool is_alnum_code_point(char32_t c) { return u_isalnum(static_cast<UChar32>(c)) != 0; }

}  // namespace zelmo
