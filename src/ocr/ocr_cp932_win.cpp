// Code page 932 through the system's own table; any undefined byte or pair
// makes the whole conversion fail.
#include <windows.h>

#include <string>

#include "common/text.h"
#include "ocr/ocr_cp932.h"

namespace zelmo {

std::optional<std::string> ocr_decode_cp932(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  if (bytes.size() > 0x3FFFFFFF) return std::nullopt;
  constexpr UINT CP932 = 932;
  const int in_len = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, bytes.data(), in_len, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::u16string out(static_cast<size_t>(n), u'\0');
  const int done = MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, bytes.data(), in_len,
                                       reinterpret_cast<wchar_t*>(out.data()), n);
  if (done != n) return std::nullopt;
  return from_utf16(out);
}

}  // namespace zelmo
