/*
 * Holds one blocking IPv4 connection to the loopback address from construction to destruction.
 * Only the sends are non-blocking, by a flag on each call, so the mode that reads on the same
 * descriptor see stays unchanged.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>

#include "support/loopback_socket.h"

namespace zelmo::testing {

LoopbackSocket::LoopbackSocket(int port) : sock_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (sock_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ =
      ::connect(static_cast<int>(sock_), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
}

LoopbackSocket::~LoopbackSocket() {
  if (sock_ < 0) return;
  socket_io::cut(sock_);
  socket_io::close(sock_);
}

long long LoopbackSocket::send_now(std::string_view data) {
  const ssize_t n =
      ::send(static_cast<int>(sock_), data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // An interrupted send counts as nothing taken, like a full buffer; other errors pass on as -1.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return n;
}

bool allow_many_sockets() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  // The soft limit can rise only to the hard one: with a hard limit of 4096, 4096 is enough for
  // true.
  const rlim_t want = std::min<rlim_t>(lim.rlim_max, 8192);
  if (lim.rlim_cur >= want) return true;
  lim.rlim_cur = want;
  return ::setrlimit(RLIMIT_NOFILE, &lim) == 0;
}

}  // namespace zelmo::testing
