#include "web/http/request_guard.h"

#include <httplib.h>

#include <cctype>
#include <cstdint>
#include <exception>
#include <memory>
#include <random>

namespace zelmo {

namespace {

constexpr std::string_view BEARER = "Bearer ";

// 128 bits from the system's cryptographic source, as 32 hex digits.
std::string make_token() {
  std::unique_ptr<std::random_device> source;
  try {
    source = std::make_unique<std::random_device>("/dev/urandom");
  } catch (const std::exception&) {
    source = std::make_unique<std::random_device>();  // the platform's own secure source
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    uint32_t bits = (*source)();
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) token.push_back(HEX[bits & 0xf]);
  }
  return token;
}

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool is_api_path(const std::string& path) { return path.rfind("/api/", 0) == 0; }

}  // namespace

RequestGuard::RequestGuard() : token_(make_token()) {}

bool RequestGuard::host_allowed(const httplib::Request& req) const {
  const std::string host = lowercase(req.get_header_value("Host"));
  const size_t colon = host.rfind(':');
  if (colon == std::string::npos ||
      host.compare(colon + 1, std::string::npos, std::to_string(port_)) != 0)
    return false;
  const std::string_view name = std::string_view(host).substr(0, colon);
  return name == "127.0.0.1" || name == "localhost";
}

bool RequestGuard::token_matches(std::string_view candidate) const {
  // The length is no secret; the content is compared without an early exit.
  if (candidate.size() != token_.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < token_.size(); ++i)
    diff |= static_cast<unsigned char>(candidate[i] ^ token_[i]);
  return diff == 0;
}

bool RequestGuard::needs_token(const httplib::Request& req) const {
  return req.path == "/" || req.path == "/events" || is_api_path(req.path);
}

bool RequestGuard::token_presented(const httplib::Request& req) const {
  // The page and its event stream are opened by the browser from an address,
  // so they carry the token there; calls carry it in a header, which another
  // site's page cannot make a browser send.
  if (!is_api_path(req.path)) return token_matches(req.get_param_value("token"));
  const std::string auth = req.get_header_value("Authorization");
  return auth.compare(0, BEARER.size(), BEARER) == 0 &&
         token_matches(std::string_view(auth).substr(BEARER.size()));
}

bool RequestGuard::authenticated(const httplib::Request& req) const {
  return host_allowed(req) && needs_token(req) && token_presented(req);
}

bool RequestGuard::carries_body(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding")) return true;
  if (req.has_header("Content-Length")) return req.get_header_value("Content-Length") != "0";
  // httplib reads these to the connection's end when no length is given.
  return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
         req.method == "PRI";
}

std::optional<RequestGuard::Refusal> RequestGuard::refusal(const httplib::Request& req) const {
  // A page on another site may resolve its own name to 127.0.0.1; its
  // requests carry that name, ours carry the address we printed.
  if (!host_allowed(req)) return Refusal{403, "許可されていないホストです"};
  // httplib would inflate a compressed body without any size limit.
  if (req.has_header("Content-Encoding") &&
      lowercase(req.get_header_value("Content-Encoding")) != "identity")
    return Refusal{415, "圧縮された本文は受け付けません"};
  // The token is checked here, before a body is read for anyone.
  if (needs_token(req) && !token_presented(req)) return Refusal{401, "認証されていません"};
  // Only a call reads a body; any other would be read whole into memory
  // before its answer, by anyone, token or not.
  if (carries_body(req) && !(req.method == "POST" && is_api_path(req.path)))
    return Refusal{404, "見つかりません"};
  return std::nullopt;
}

}  // namespace zelmo
