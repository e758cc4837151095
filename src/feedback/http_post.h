// One HTTP(S) POST through libcurl for the Teams message: the body, its
// type, the program's User-Agent, the proxy (the setting, else the system's
// configuration), a time limit, and the answer's status with the start of
// its body. Blocks the calling thread; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace zelmo::feedback {

// How much of an answer's body is kept: the failure message shows no more.
inline constexpr std::size_t ANSWER_KEEP = 400;

struct HttpPost {
  std::string url;
  std::string body;
  std::string content_type;
  std::string user_agent;
  std::string proxy;  // empty: the system's proxy configuration
  // Certificates to trust instead of the system's; for tests only.
  std::string ca_file;
  long limit_sec = 30;
};

struct HttpAnswer {
  long status = 0;
  std::string body_start;  // at most ANSWER_KEEP bytes, as received
};

// Sends the request; throws DeliveryError (kind and curl's text) when no
// final answer arrives. Redirects are followed, only to http and https.
HttpAnswer http_post(const HttpPost& request);

}  // namespace zelmo::feedback
