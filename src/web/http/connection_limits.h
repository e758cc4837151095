// The limits the loopback server keeps every local client to, whether it holds
// the token or not. Given to the server when it is made; the defaults are the
// program's, tests shorten the times.
#pragma once

#include <chrono>
#include <cstddef>

namespace zelmo {

struct ConnectionLimits {
  // A request line with its headers must arrive whole within this time, and a
  // connection that has not presented the token is ended this long after it
  // arrived. A page's requests take microseconds on loopback.
  std::chrono::milliseconds head_time{5000};
  // How long an idle keep-alive connection is held. The browser reconnects
  // for nothing on loopback, and the server notices a stop on such a
  // connection only when this runs out.
  std::chrono::milliseconds idle_time{1000};
  // Connections that may wait at once without having presented the token.
  size_t max_unauthenticated = 64;
  // Largest request line with its headers.
  size_t max_head_bytes = 256u << 10;
  // Largest request body, however it is sent.
  size_t max_payload = 64u << 20;
};

}  // namespace zelmo
