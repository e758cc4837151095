#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "web/http/socket_io.h"

namespace zelmo::socket_io {

namespace {

int fd_of(Handle sock) { return static_cast<int>(sock); }

// Milliseconds until `deadline`, rounded up so that a wait never ends early.
int millis_until(Deadline deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

Wait wait_for(Handle sock, short events, Deadline deadline) {
  for (;;) {
    pollfd p{fd_of(sock), events, 0};
    const int n = ::poll(&p, 1, millis_until(deadline));
    if (n > 0) {
      // An error or hang-up counts as ready: the next read or write reports it.
      return Wait::ready;
    }
    if (n == 0) {
      if (std::chrono::steady_clock::now() >= deadline) return Wait::timed_out;
      continue;  // woke a little early
    }
    if (errno != EINTR) return Wait::failed;
  }
}

}  // namespace

Wait wait_readable(Handle sock, Deadline deadline) { return wait_for(sock, POLLIN, deadline); }

Wait wait_writable(Handle sock, Deadline deadline) { return wait_for(sock, POLLOUT, deadline); }

long long receive(Handle sock, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::recv(fd_of(sock), buffer, size, 0);
    if (n >= 0 || errno != EINTR) return n;
  }
}

long long send(Handle sock, const char* data, size_t size) {
  for (;;) {
    const ssize_t n = ::send(fd_of(sock), data, size, MSG_NOSIGNAL);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool peer_open(Handle sock) {
  char byte;
  const ssize_t n = ::recv(fd_of(sock), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return true;
  if (n == 0) return false;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void address_of(Handle sock, bool local, std::string& ip, int& port) {
  ip.clear();
  port = -1;
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  auto* sa = reinterpret_cast<sockaddr*>(&addr);
  if ((local ? ::getsockname(fd_of(sock), sa, &len) : ::getpeername(fd_of(sock), sa, &len)) != 0)
    return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) {
      ip = text;
      port = ntohs(in->sin_port);
    }
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text))) {
      ip = text;
      port = ntohs(in6->sin6_port);
    }
  }
}

void claim_address(Handle listener) {
  // SO_REUSEADDR only passes over connections still waiting out their end;
  // a port that another socket listens on stays refused. A failure leaves
  // the port refused for a minute after a restart, which the caller survives.
  int yes = 1;
  (void)::setsockopt(fd_of(listener), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

bool set_backlog(Handle listener, int backlog) {
  // Listening again on a listening socket only changes its backlog.
  return ::listen(fd_of(listener), backlog) == 0;
}

// Neither call can lose anything: a failure only means that the peer or the
// connection is already gone, which is what both want.
void cut(Handle sock) { (void)::shutdown(fd_of(sock), SHUT_RDWR); }

void close(Handle sock) {
  (void)::shutdown(fd_of(sock), SHUT_WR);
  (void)::close(fd_of(sock));
}

}  // namespace zelmo::socket_io
