// A client connection to a port on 127.0.0.1 for tests that decide every
// byte a server sees: connect, send without blocking, and the reads of
// web/http/socket_io.h on its handle. Test-only; one thread reads, and one
// other thread may send at the same time.
#pragma once

#include <string_view>

#include "web/http/socket_io.h"

namespace zelmo::testing {

class LoopbackSocket {
 public:
  explicit LoopbackSocket(int port);  // connected() tells whether it worked
  // Ends both directions before it releases the socket, so a thread that
  // still waits on it wakes up at once.
  ~LoopbackSocket();
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  bool connected() const { return connected_; }
  socket_io::Handle handle() const { return sock_; }

  // Bytes taken (> 0); 0 when the connection takes nothing now; < 0 once it
  // has ended or failed. Never blocks and never raises a signal.
  long long send_now(std::string_view data);

 private:
  socket_io::Handle sock_;
  bool connected_ = false;
};

// Lets this process hold many hundreds of connections where the system limits
// the number of open sockets per process; false when it refuses.
bool allow_many_sockets();

}  // namespace zelmo::testing
