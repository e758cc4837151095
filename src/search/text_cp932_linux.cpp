// Code page 932 through ICU's table of Windows' Shift_JIS (NEC and IBM
// extensions, user-defined area to the private use area). One converter per
// thread, so decoding is safe from several threads at once.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "search/text_sniff.h"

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

UConverter* thread_converter() {
  thread_local std::unique_ptr<UConverter, ConverterClose> converter = [] {
    UErrorCode err = U_ZERO_ERROR;
    // ibm-943_P15A-2003 is Windows' cp932 ("windows-31j" is its alias).
    std::unique_ptr<UConverter, ConverterClose> c(ucnv_open("windows-31j", &err));
    if (U_FAILURE(err) || !c)
      throw std::runtime_error("cp932 converter: " + std::string(u_errorName(err)));
    ucnv_setToUCallBack(c.get(), replace_with_fffd, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err))
      throw std::runtime_error("cp932 converter callback: " + std::string(u_errorName(err)));
    return c;
  }();
  return converter.get();
}

void append_utf16_as_utf8(std::string& out, const UChar* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = s[i];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
}

// ICU's table follows IBM in swapping 0x1A, 0x1C and 0x7F; Windows maps them
// to themselves. None of them can be the second byte of a pair, so the input
// is cut at them and they are copied as they are.
bool is_swapped_control(unsigned char b) { return b == 0x1A || b == 0x1C || b == 0x7F; }

void convert_piece(UConverter* c, std::string_view piece, std::string& out) {
  constexpr std::size_t CHUNK = 16384;
  UChar buffer[CHUNK];
  ucnv_resetToUnicode(c);
  const char* src = piece.data();
  const char* const end = piece.data() + piece.size();
  for (;;) {
    UChar* target = buffer;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(c, &target, buffer + CHUNK, &src, end, nullptr, true, &err);
    append_utf16_as_utf8(out, buffer, static_cast<std::size_t>(target - buffer));
    if (err == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(err)) throw std::runtime_error("cp932: " + std::string(u_errorName(err)));
    break;
  }
}

}  // namespace

std::string decode_cp932(std::string_view bytes) {
  UConverter* c = thread_converter();
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!is_swapped_control(b)) continue;
    if (i > start) convert_piece(c, bytes.substr(start, i - start), out);
    out += static_cast<char>(b);
    start = i + 1;
  }
  if (start < bytes.size()) convert_piece(c, bytes.substr(start), out);
  return out;
}

}  // namespace zelmo
