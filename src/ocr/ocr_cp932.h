// Strict decoding of code page 932 for the recognition settings, which read a
// settings file as code page 932 when it is not UTF-8. Pure function; safe
// from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// The text as UTF-8; nothing when any byte or pair is not defined in the code page.
std::optional<std::string> ocr_decode_cp932(std::string_view bytes);

}  // namespace zelmo
