#include "common/os_names.h"

#include "common/text.h"

namespace zelmo {
namespace {

bool is_stand_in(char32_t cp) { return cp >= OS_BYTE_FIRST && cp <= OS_BYTE_LAST; }

// The stand-in of a byte 0x80-0xFF, U+EF00 + b, written out in UTF-8.
void append_stand_in(std::string& out, unsigned char b) {
  const char32_t cp = 0xEF00 + b;
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

std::string os_name_to_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Char seq = decode_utf8_at(bytes, i);
    if (seq.cp == INVALID_CODE_POINT) {
      // One byte at a time: the bytes after a bad lead may start a good
      // sequence of their own.
      append_stand_in(out, static_cast<unsigned char>(bytes[i]));
      ++i;
    } else if (is_stand_in(seq.cp)) {
      for (std::size_t n = 0; n < seq.size; ++n)
        append_stand_in(out, static_cast<unsigned char>(bytes[i + n]));
      i += seq.size;
    } else {
      out.append(bytes, i, seq.size);
      i += seq.size;
    }
  }
  return out;
}

std::string text_to_os_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char seq = decode_utf8_at(text, i);
    if (seq.cp == INVALID_CODE_POINT) {
      out += text[i];
      ++i;
    } else if (is_stand_in(seq.cp)) {
      out += static_cast<char>(seq.cp - 0xEF00);
      i += seq.size;
    } else {
      out.append(text, i, seq.size);
      i += seq.size;
    }
  }
  return out;
}

}  // namespace zelmo
