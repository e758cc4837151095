// Who may use the loopback server, and what it refuses before a body is read:
// a foreign Host, a missing or wrong token, a compressed body, a body that no
// handler takes. Holds the server's token. Asked by the loopback server on the
// connections' threads; set_port() is called once before serving starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
}  // namespace httplib

namespace zelmo {

class RequestGuard {
 public:
  struct Refusal {
    int status;
    std::string text;
  };

  // Makes a new token: 128 bits from the system's cryptographic source.
  RequestGuard();

  const std::string& token() const { return token_; }
  void set_port(int port) { port_ = port; }

  // Whether the request names our host and presents the token where its
  // path carries it.
  bool authenticated(const httplib::Request& req) const;
  // What to answer instead of serving the request, or nothing.
  std::optional<Refusal> refusal(const httplib::Request& req) const;
  // Whether a body follows the request's head.
  static bool carries_body(const httplib::Request& req);

 private:
  bool host_allowed(const httplib::Request& req) const;
  bool token_matches(std::string_view candidate) const;
  // Whether the request's path wants a token, and whether it has the right one.
  bool needs_token(const httplib::Request& req) const;
  bool token_presented(const httplib::Request& req) const;

  const std::string token_;
  int port_ = 0;
};

}  // namespace zelmo
