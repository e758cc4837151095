// EUC-JP through the system's table (code page 20932, JIS X 0208 with the
// half-width katakana of SS2), refusing any sequence it does not define.
#include <windows.h>

#include <string>

#include "common/euc_jp.h"
#include "common/text.h"

namespace zelmo {

std::optional<std::string> decode_euc_jp_strict(std::string_view bytes) {
  constexpr UINT EUC_JP = 20932;
  if (bytes.empty()) return std::string();
  if (bytes.size() > 0x3FFFFFFF) return std::nullopt;
  const int in_len = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(EUC_JP, MB_ERR_INVALID_CHARS, bytes.data(), in_len, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  if (MultiByteToWideChar(EUC_JP, MB_ERR_INVALID_CHARS, bytes.data(), in_len,
                          reinterpret_cast<wchar_t*>(out.data()), n) != n)
    return std::nullopt;
  return from_utf16(out);
}

}  // namespace zelmo
