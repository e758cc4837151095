/*
 * Decodes, converts, trims and parses UTF-8 text. The validity check, the trims, the conversions
 * out of UTF-8 and parse_int walk their input through decode_utf8_at, stepping by the size it
 * reports; that is at least 1 even for bad bytes, so the walks end. append_utf8 is the way back
 * from code points to bytes. No state is kept between calls, and results are new strings except
 * for the view strip_bom returns.
 */
#include "common/text.h"

#include <limits>
#include <vector>

namespace zelmo {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
// Kept apart from REPLACEMENT because U+FFFD may itself stand in valid input; this value lies
// above U+10FFFF, so no decoded character can equal it.
constexpr char32_t INVALID = INVALID_CODE_POINT;
using Decoded = Utf8Char;

// Byte offset of the first non-blank code point (s.size() if none).
std::size_t blank_prefix(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const Decoded d = decode_utf8_at(s, i);
    // Ill-formed bytes count as content, so trimming stops at them and keeps them.
    if (d.cp == INVALID || !is_blank_code_point(d.cp)) break;
    i += d.size;
  }
  return i;
}

// Byte offset just past the last non-blank code point. Walking forward keeps
// multi-byte characters whole without having to decode backwards.
std::size_t content_end(std::string_view s) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_utf8_at(s, i);
    i += d.size;
    // `i` has already moved past the character, so `end` lands just behind it: "a b " gives 1,
    // then 3, and the last blank leaves it at 3. Text of blanks alone leaves 0.
    if (d.cp == INVALID || !is_blank_code_point(d.cp)) end = i;
  }
  return end;
}

}  // namespace

// Does not check `cp`: from_utf16 and from_utf32 replace surrogates before they call, and a new
// caller must do the same.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // The lead byte takes the top 4 bits and the others 6 each: U+20AC becomes E2 82 AC.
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

// The second byte's range depends on the lead byte: that is what rules out
// overlongs (E0, F0), surrogates (ED) and values past U+10FFFF (F4). Stopping
// at the first bad byte makes lenient decoding emit one U+FFFD per maximal
// ill-formed subpart, as other decoders (browsers, ICU) do.
Utf8Char decode_utf8_at(std::string_view s, std::size_t i) {
  // Reads without a bounds check, so callers test `i` against the size first.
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
    // 80 to C1 and F5 to FF cannot start a character; each such byte is an error of its own.
    return {INVALID, 1};
  }

  std::size_t n = 1;
  for (; n <= need; ++n) {
    if (i + n >= s.size()) return {INVALID, n};
    const auto b = static_cast<unsigned char>(s[i + n]);
    // The bad byte is left out of the size, so the next call tries it as a lead: E2 82 C3 A4 gives
    // an error of size 2, then a whole "ä".
    if (b < lo || b > hi) return {INVALID, n};
    // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, n};
}

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_utf8_at(s, i);
    if (d.cp == INVALID) return false;
    i += d.size;
  }
  return true;
}

std::optional<std::string> utf8_strict(std::string_view s) {
  if (!is_valid_utf8(s)) return std::nullopt;
  return std::string(s);
}

std::string utf8_lenient(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_utf8_at(s, i);
    if (d.cp == INVALID)
      append_utf8(out, REPLACEMENT);
    else
      out.append(s.substr(i, d.size));
    // The bad bytes are skipped as one unit, matching the single U+FFFD written for them.
    i += d.size;
  }
  return out;
}

// The result points into the caller's text, which must outlive it. Only one mark is dropped.
std::string_view strip_bom(std::string_view s) {
  return starts_with(s, "\xEF\xBB\xBF") ? s.substr(3) : s;
}

std::u16string to_utf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: no character takes more UTF-16 units than it has bytes.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_utf8_at(s, i);
    i += d.size;
    const char32_t cp = d.cp == INVALID ? REPLACEMENT : d.cp;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // The offset above U+FFFF is split into two 10-bit halves: U+1F600 leaves F600, giving D83D
      // and DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string from_utf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    char32_t cp = u;
    // A high surrogate counts only with a low one right behind it; at the end of the text or
    // before anything else it falls to the next branch.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      cp = REPLACEMENT;  // a lone surrogate has no UTF-8 form
    }
    append_utf8(out, cp);
  }
  return out;
}

// An item must be neither empty nor hold a NUL, since a reader would take two NULs in a row as the
// end of the list.
std::u16string nul_separated_utf16(const std::vector<std::string>& items) {
  std::u16string list;
  for (const std::string& item : items) {
    list += to_utf16(item);
    list.push_back(u'\0');
  }
  list.push_back(u'\0');
  return list;
}

bool is_blank_code_point(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The range stops short of U+200B, the zero width space, which therefore stays in trimmed
      // text.
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string trim(std::string_view s) {
  const std::size_t begin = blank_prefix(s);
  // The front goes first, so text of blanks alone is already empty when content_end looks at it.
  // `s` is a local view; the caller's is unchanged.
  s.remove_prefix(begin);
  return std::string(s.substr(0, content_end(s)));
}

std::string trim_left(std::string_view s) { return std::string(s.substr(blank_prefix(s))); }

std::string trim_right(std::string_view s) { return std::string(s.substr(0, content_end(s))); }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  // Bytes of multi-byte characters lie outside A to Z, so they pass through whole.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool iequals(std::string_view a, std::string_view b) { return to_lower(a) == to_lower(b); }

std::optional<std::int64_t> parse_int(std::string_view s) {
  // `v` points into this copy, so it has to live until the parsing ends.
  const std::string body = trim(s);
  std::string_view v = body;
  bool negative = false;
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
    negative = v[0] == '-';
    v.remove_prefix(1);
  }
  // Refuses empty text and a sign on its own; without this they would come out as 0.
  if (v.empty()) return std::nullopt;

  // Accumulate the magnitude unsigned so that INT64_MIN, whose magnitude has
  // no positive int64 form, still parses exactly.
  constexpr std::uint64_t max_pos = std::numeric_limits<std::int64_t>::max();
  const std::uint64_t limit = negative ? max_pos + 1 : max_pos;
  std::uint64_t magnitude = 0;
  for (std::size_t i = 0; i < v.size();) {
    const Decoded d = decode_utf8_at(v, i);
    unsigned digit;
    if (d.cp >= U'0' && d.cp <= U'9')
      digit = d.cp - U'0';
    else if (d.cp >= 0xFF10 && d.cp <= 0xFF19)
      digit = d.cp - 0xFF10;
    else
      return std::nullopt;
    i += d.size;
    // Tested before multiplying so that nothing can overflow. With the positive limit ...807, a
    // magnitude of 922337203685477580 still takes a 7, but an 8 saturates. Once at the limit it
    // stays there, as the limit exceeds a tenth of itself.
    if (magnitude > (limit - digit) / 10)
      magnitude = limit;  // saturate, keep validating
    else
      magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    // This one magnitude cannot be negated as an int64, so it is answered directly.
    return magnitude == max_pos + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
  }
  return static_cast<std::int64_t>(magnitude);
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a shorter `s`.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);  // nothing sensible to replace
  std::string out;
  std::size_t pos = 0;
  // The search goes on in the source behind each hit, so inserted text is never searched again and
  // hits do not overlap.
  for (std::size_t hit; (hit = s.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(s.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(s.substr(pos));
  return out;
}

std::u32string to_utf32(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    Decoded d = decode_utf8_at(s, i);
    out.push_back(d.cp == INVALID ? REPLACEMENT : d.cp);
    i += d.size;
  }
  return out;
}

std::string from_utf32(std::u32string_view s) {
  std::string out;
  // Values UTF-8 cannot hold are replaced here, before append_utf8 would encode them blindly.
  for (char32_t cp : s)
    append_utf8(out, (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ? REPLACEMENT : cp);
  return out;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end is copied as it is.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_digit_value(s[i + 1]), lo = hex_digit_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Together with the loop's own step this passes all three characters. The decoded byte is
        // not looked at again: "%2541" becomes "%41". The bytes may form ill-formed UTF-8.
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace zelmo
