// libcurl for the delivery transports: one easy handle per transfer, the
// library's global set-up done once, and curl's failures turned into
// DeliveryError with a short Japanese kind. Any thread; each handle is used
// by the thread that made it.
#pragma once

#include <string>
#include <string_view>

namespace zelmo::feedback {

// The short name of a libcurl result code's kind: "名前解決", "接続",
// "時間切れ", "TLS", "認証", "通信", "アドレス", "プロキシ" or "curl".
std::string curl_kind(int code);

// A curl failure's text: the error buffer when curl filled it, else curl's
// text for the code; every occurrence of `secret` (when not empty) masked, so
// a password can never reach a message even through a server's echo.
std::string curl_failure_text(int code, std::string_view error_buffer, std::string_view secret);

// An easy handle that is cleaned up with the object; the global set-up runs
// before the first one. Throws DeliveryError when curl cannot make one.
class CurlSession {
 public:
  CurlSession();
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  void* handle() const { return handle_; }
  // The error buffer curl writes its detailed message into.
  char* error_buffer() { return error_; }

  // Runs the transfer; on failure throws DeliveryError with the kind and
  // the text above, `secret` masked.
  void perform(std::string_view secret = {});

 private:
  void* handle_ = nullptr;
  char error_[256 + 1] = {};
};

}  // namespace zelmo::feedback
