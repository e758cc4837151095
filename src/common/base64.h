// Base64 (RFC 4648, with padding) for data URLs. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelmo {

std::string base64_encode(std::string_view bytes);

}  // namespace zelmo
