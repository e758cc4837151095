// Windows code page 932 (Shift_JIS with the NEC and IBM extensions) decoded
// to UTF-8, for the files Japanese offices still save in it (text searched,
// the misread dictionary). Platform part: ICU's table on Linux, the system's
// own table on Windows. Pure; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// Decoded leniently: every byte or byte pair the code page does not define
// becomes U+FFFD and decoding goes on.
std::string decode_cp932(std::string_view bytes);

// Decoded strictly, for files whose reading rules reject a text that is not
// code page 932: nothing when any byte or pair is undefined. The code page
// has no U+FFFD of its own, so one in the lenient result marks such a byte.
std::optional<std::string> decode_cp932_strict(std::string_view bytes);

}  // namespace zelmo
