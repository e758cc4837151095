// Code page 932 through the system's own table. The whole input is converted
// at once when it is all defined; otherwise it is walked character by
// character so each undefined byte or pair becomes U+FFFD on its own.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/cp932.h"
#include "common/text.h"

namespace zelmo {
namespace {

constexpr UINT CP932 = 932;

bool is_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Single bytes the code page leaves undefined, though some tables give them
// private or C1 code points.
bool is_undefined_single(unsigned char b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

// Converts `bytes` whole; false when any of it is undefined.
bool convert_strict(std::string_view bytes, std::u16string& out) {
  out.clear();
  if (bytes.empty()) return true;
  const int in_len = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, bytes.data(), in_len, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<std::size_t>(n));
  const int done = MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, bytes.data(), in_len,
                                       reinterpret_cast<wchar_t*>(out.data()), n);
  if (done != n) return false;
  for (const char16_t u : out) {
    if (u == 0x0080 || (u >= 0xF8F0 && u <= 0xF8F3)) return false;
  }
  return true;
}

}  // namespace

std::string decode_cp932(std::string_view bytes) {
  if (bytes.size() > 0x7FFFFFFF) throw std::runtime_error("cp932: input too large");
  std::u16string wide;
  if (convert_strict(bytes, wide)) return from_utf16(wide);

  std::u16string out;
  out.reserve(bytes.size());
  std::u16string one;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    if (IsDBCSLeadByteEx(CP932, b)) {
      if (i + 1 < bytes.size() && is_trail_byte(static_cast<unsigned char>(bytes[i + 1]))) {
        out += convert_strict(bytes.substr(i, 2), one) && one.size() == 1 ? one : u"\uFFFD";
        i += 2;
      } else {
        out += u'\uFFFD';  // the next byte is decoded on its own
        ++i;
      }
      continue;
    }
    out += !is_undefined_single(b) && convert_strict(bytes.substr(i, 1), one) && one.size() == 1
               ? one
               : u"\uFFFD";
    ++i;
  }
  return from_utf16(out);
}

}  // namespace zelmo
