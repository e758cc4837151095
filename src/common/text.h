// Text helpers shared by every subsystem: UTF-8 validation and decoding, UTF-16
// conversion, trimming of blanks (the ideographic space U+3000 included),
// Unicode lower-casing and whole-number parsing that accepts full-width digits.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// One UTF-8 character decoded at byte `i` (which must be inside `s`): its code
// point and the bytes it takes. For ill-formed bytes the code point is
// INVALID_CODE_POINT and the size that of the maximal ill-formed subpart (at
// least 1), as browsers and ICU count them.
inline constexpr char32_t INVALID_CODE_POINT = 0xFFFFFFFF;
struct Utf8Char {
  char32_t cp;
  std::size_t size;
};
Utf8Char decode_utf8_at(std::string_view s, std::size_t i);

// Appends the code point `cp` (at most U+10FFFF, no surrogate) as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view s);

// Strict decoding: the text itself when it is valid UTF-8, nothing otherwise.
std::optional<std::string> utf8_strict(std::string_view s);

// Lenient decoding: every ill-formed sequence becomes U+FFFD.
std::string utf8_lenient(std::string_view s);

// Drops a UTF-8 byte-order mark at the start, if any.
std::string_view strip_bom(std::string_view s);

// UTF-8 <-> UTF-16. Ill-formed input is replaced by U+FFFD, never rejected.
std::u16string to_utf16(std::string_view s);
std::string from_utf16(std::u16string_view s);

// The UTF-16 list Windows takes for several paths at once (file-drop lists,
// shell file operations): each item closed by a NUL, the list by one more.
std::u16string nul_separated_utf16(const std::vector<std::string>& items);

// UTF-8 <-> code points, leniently (ill-formed input becomes U+FFFD).
std::u32string to_utf32(std::string_view s);
std::string from_utf32(std::u32string_view s);

// White space as the blanks of a user's text: ASCII blanks and controls
// \t \n \v \f \r and \x1c-\x1f, U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F and the full-width blank U+3000.
bool is_blank_code_point(char32_t c);

std::string trim(std::string_view s);
std::string trim_left(std::string_view s);
std::string trim_right(std::string_view s);

// Full Unicode lower-casing (not locale-specific), e.g. "ÄB" -> "äb". ICU on
// Linux, the system's invariant lower-casing on Windows; they differ only in
// context rules such as the final sigma, which Windows leaves as "σ".
std::string to_lower(std::string_view s);
// A letter or digit of any script, by the Unicode character tables.
bool is_alnum_code_point(char32_t c);
// ASCII-only lower-casing, for protocol words and keys known to be ASCII.
std::string ascii_lower(std::string_view s);

// The value of one hexadecimal digit (either case), -1 for anything else.
int hex_digit_value(char c);
// %XX escapes as their bytes, leniently: a "%" that starts no escape stays
// as written. Callers that must refuse broken escapes check for themselves.
std::string percent_decode(std::string_view s);

// Case-insensitive equality by `to_lower`.
bool iequals(std::string_view a, std::string_view b);

// A whole number in decimal: blanks around it, an optional "+" or "-", then
// digits, where full-width digits (０-９) count as digits. Values beyond the
// 64-bit range saturate. Anything else gives nothing.
std::optional<std::int64_t> parse_int(std::string_view s);

bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);

// Replaces every occurrence of `from` (non-empty) by `to`.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

}  // namespace zelmo
