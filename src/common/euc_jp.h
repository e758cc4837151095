// EUC-JP decoded to UTF-8, for text files from older Unix systems and mail
// that Japanese offices still pass around (the FAQ's Markdown files). Platform
// part: ICU's table on Linux, the system's code page 20932 on Windows. Pure;
// safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// Decoded strictly: nothing when any byte sequence is not EUC-JP.
std::optional<std::string> decode_euc_jp_strict(std::string_view bytes);

}  // namespace zelmo
