// Decides whether a file's bytes are text and decodes them to UTF-8: byte
// order marks, UTF-16 without a mark, strict UTF-8, then Windows code page
// 932 (Shift_JIS with its extensions). Used by content search on each file of
// the text kind. Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp932.h"

namespace zelmo {

// Only this many leading bytes are looked at for zero bytes, their parity and
// control bytes.
inline constexpr std::size_t SNIFF_HEAD = 8192;

// True when the decoded UTF-8 text reads as text: fewer than 1 bad character
// (U+FFFD, U+007F, controls below U+0020 other than tab, LF and CR) in 100,
// both counted in code points. The empty text is text-like.
bool text_like(std::string_view utf8);

// True when the bytes look like binary data: a zero byte, or 3 per cent or
// more control bytes (0–8, 14–31, 127).
bool looks_binary(std::string_view head);

// The file's text as UTF-8, or nothing when it is not text. The result is
// always valid UTF-8 (undecodable input became U+FFFD), keeps its line ends
// and any U+FEFF after a byte order mark.
std::optional<std::string> sniff_text(std::string_view bytes);
// The same for bytes the caller gives up: UTF-8 input comes back without a
// copy.
std::optional<std::string> sniff_text(std::string&& bytes);

}  // namespace zelmo
