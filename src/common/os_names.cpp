#include "common/os_names.h"

namespace zelmo {
namespace {

// A well-formed UTF-8 sequence at `i`: its code point and length; length 0
// when the byte at `i` does not start one. The allowed range of the second
// byte rules out overlongs (E0, F0), surrogates (ED) and values past
// U+10FFFF (F4).
struct Sequence {
  char32_t cp = 0;
  std::size_t size = 0;
};

Sequence sequence_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {};
  }
  if (s.size() - i <= need) return {};
  for (std::size_t n = 1; n <= need; ++n) {
    const auto b = static_cast<unsigned char>(s[i + n]);
    if (b < lo || b > hi) return {};
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, need + 1};
}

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
    const Sequence seq = sequence_at(bytes, i);
    if (seq.size == 0) {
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
    const Sequence seq = sequence_at(text, i);
    if (seq.size == 0) {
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
