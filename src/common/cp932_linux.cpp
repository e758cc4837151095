// Code page 932 from ICU's table of Windows' Shift_JIS (NEC and IBM
// extensions, user-defined area to the private use area), copied once into
// lookup tables that every thread then only reads.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"

namespace zelmo {
namespace {

// ICU substitutes U+001A for some unassigned bytes; the code page's readers
// expect U+FFFD for every byte or pair it does not define.
void replace_with_fffd(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  const UChar fffd = 0xFFFD;
  *err = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &fffd, 1, 0, err);
}

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

std::unique_ptr<UConverter, ConverterClose> open_converter() {
  UErrorCode err = U_ZERO_ERROR;
  // ibm-943_P15A-2003 is Windows' cp932 ("windows-31j" is its alias).
  std::unique_ptr<UConverter, ConverterClose> c(ucnv_open("windows-31j", &err));
  if (U_FAILURE(err) || !c)
    throw std::runtime_error("cp932 converter: " + std::string(u_errorName(err)));
  ucnv_setToUCallBack(c.get(), replace_with_fffd, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err))
    throw std::runtime_error("cp932 converter callback: " + std::string(u_errorName(err)));
  return c;
}

// A byte that starts a pair, and one that may end it.
bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool is_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The whole code page as two tables, read once from ICU's converter: a pass
// over a file is then one lookup per character instead of a converter call.
struct Tables {
  char16_t single[256];
  std::vector<char16_t> pair;  // (lead - 0x80) * 256 + trail

  Tables() : pair(0x80 * 256, 0xFFFD) {
    const auto converter = open_converter();
    UConverter* c = converter.get();
    auto convert = [c](const char* bytes, int n) -> char16_t {
      UChar out[4];
      UErrorCode err = U_ZERO_ERROR;
      ucnv_resetToUnicode(c);
      const int32_t len = ucnv_toUChars(c, out, 4, bytes, n, &err);
      return U_SUCCESS(err) && len == 1 ? out[0] : char16_t{0xFFFD};
    };
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      // ICU's table follows IBM in swapping 0x1A, 0x1C and 0x7F; Windows
      // maps every ASCII byte to itself.
      single[b] = b < 0x80 ? static_cast<char16_t>(b) : is_lead(b) ? 0xFFFD : convert(&byte, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!is_lead(lead)) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!is_trail(trail)) continue;
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        pair[(lead - 0x80) * 256 + trail] = convert(bytes, 2);
      }
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

inline char* put_utf8(char* o, char16_t u) {
  if (u < 0x80) {
    *o++ = static_cast<char>(u);
  } else if (u < 0x800) {
    *o++ = static_cast<char>(0xC0 | (u >> 6));
    *o++ = static_cast<char>(0x80 | (u & 0x3F));
  } else {
    *o++ = static_cast<char>(0xE0 | (u >> 12));
    *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  return o;
}

}  // namespace

std::string decode_cp932(std::string_view bytes) {
  const Tables& t = tables();
  // No byte or pair gives more than three bytes of UTF-8.
  std::string out(bytes.size() * 3, '\0');
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  char* o = out.data();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, sizeof w);
      if ((w & 0x8080808080808080ULL) == 0) {
        std::memcpy(o, &w, sizeof w);
        o += 8;
        i += 8;
        continue;
      }
    }
    const unsigned char b = p[i];
    if (!is_lead(b)) {
      o = put_utf8(o, t.single[b]);
      ++i;
    } else if (i + 1 < n && is_trail(p[i + 1])) {
      o = put_utf8(o, t.pair[(b - 0x80) * 256 + p[i + 1]]);
      i += 2;
    } else {
      // A lead byte without its second byte: the next byte stands alone.
      o = put_utf8(o, 0xFFFD);
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace zelmo
