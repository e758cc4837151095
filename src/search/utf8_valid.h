// Strict UTF-8 validation at memory speed, for deciding whether a whole file
// is UTF-8: sixteen bytes at a time with SSSE3 where the processor has it,
// byte by byte otherwise. Used by text detection; pure, safe from any thread.
#pragma once

#include <string_view>

namespace zelmo {

// True when `s` is well-formed UTF-8: no overlongs, no surrogates, nothing
// above U+10FFFF, no cut sequence.
bool utf8_valid(std::string_view s);

// The byte-by-byte check alone, which the fast one must agree with.
bool utf8_valid_scalar(std::string_view s);

}  // namespace zelmo
