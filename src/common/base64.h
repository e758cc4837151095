// Base64 (RFC 4648, with padding) for data URLs. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelmo {

std::string base64_encode(std::string_view bytes);

// "data:{media_type};base64," and the Base64 text of `bytes`.
std::string data_url(std::string_view media_type, std::string_view bytes);

}  // namespace zelmo
