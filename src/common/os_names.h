// File names as the system stores them (any bytes) <-> text for the page and
// the log. Used by the Linux platform files wherever a name or path crosses
// between text and a system call. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelmo {

// The private-use characters that stand for the bytes 0x80-0xFF of a name
// that is not UTF-8: byte b is U+EF00 + b. Private-use characters, unlike
// lone surrogates, are valid UTF-8 and survive JSON and the page.
inline constexpr char32_t OS_BYTE_FIRST = 0xEF80;
inline constexpr char32_t OS_BYTE_LAST = 0xEFFF;

// The text of a name: well-formed UTF-8 stays as it is, every other byte
// becomes its stand-in character. Overlong forms, encoded surrogates and
// values above U+10FFFF count as other bytes, and so does a well-formed
// stand-in character itself (each of its three bytes is escaped), so that
// text_to_os_name gives back exactly `bytes`. The result is always UTF-8.
std::string os_name_to_text(std::string_view bytes);

// The bytes of a name: every stand-in character becomes its single byte,
// everything else stays as it is (bytes that are not UTF-8 are passed
// through, so a raw system path given as text still reaches its file).
std::string text_to_os_name(std::string_view text);

}  // namespace zelmo
