/*
 * Builds strict decoding on the lenient one by searching its UTF-8 result for U+FFFD.
 */
#include "common/cp932.h"

namespace zelmo {

std::optional<std::string> decode_cp932_strict(std::string_view bytes) {
  std::string text = decode_cp932(bytes);
  if (text.find("\xEF\xBF\xBD") != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace zelmo
