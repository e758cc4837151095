// httplib's server with each connection served under the loopback server's
// limits (ConnectionLimits): the whole request head within a time and a size,
// a bounded number of connections without the token, and a connection ended
// when its answer says "Connection: close". The loopback server owns it;
// connections are served on the task queue's threads.
#pragma once

#include <httplib.h>

#include <functional>

#include "web/http/connection_limits.h"
#include "web/http/connection_registry.h"

namespace zelmo {

class GuardedServer final : public httplib::Server {
 public:
  // Whether a request presents the token; from then on its connection no
  // longer counts as unauthenticated. Called on the connection's thread.
  using Authenticator = std::function<bool(const httplib::Request&)>;

  GuardedServer(const ConnectionLimits& limits, Authenticator authenticated);

  // Lets `backlog` new connections wait for their accept: httplib asks for
  // very few, so a burst of connections would make even a page's own wait
  // for the system to retry. Call after binding; false when refused.
  bool widen_backlog(int backlog);

  // Stops listening and ends every connection. Waiting for the serving
  // thread is the caller's.
  void shut_down();

 private:
  bool process_and_close_socket(socket_t sock) override;

  const ConnectionLimits limits_;
  const Authenticator authenticated_;
  ConnectionRegistry registry_;
};

}  // namespace zelmo
