#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "web/http/socket_io.h"

namespace zelmo::socket_io {

namespace {

SOCKET sock_of(Handle sock) { return static_cast<SOCKET>(sock); }

// Milliseconds until `deadline`, rounded up so that a wait never ends early.
int millis_until(Deadline deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

Wait wait_for(Handle sock, SHORT events, Deadline deadline) {
  for (;;) {
    WSAPOLLFD p{};
    p.fd = sock_of(sock);
    p.events = events;
    const int n = ::WSAPoll(&p, 1, millis_until(deadline));
    if (n > 0) return Wait::ready;  // errors too: the next read or write reports them
    if (n == SOCKET_ERROR) return Wait::failed;
    if (std::chrono::steady_clock::now() >= deadline) return Wait::timed_out;
  }
}

int clamp_size(size_t size) { return static_cast<int>(std::min<size_t>(size, INT_MAX)); }

}  // namespace

Wait wait_readable(Handle sock, Deadline deadline) { return wait_for(sock, POLLRDNORM, deadline); }

Wait wait_writable(Handle sock, Deadline deadline) { return wait_for(sock, POLLWRNORM, deadline); }

long long receive(Handle sock, char* buffer, size_t size) {
  return ::recv(sock_of(sock), buffer, clamp_size(size), 0);
}

long long send(Handle sock, const char* data, size_t size) {
  return ::send(sock_of(sock), data, clamp_size(size), 0);
}

bool peer_open(Handle sock) {
  WSAPOLLFD p{};
  p.fd = sock_of(sock);
  p.events = POLLRDNORM;
  const int n = ::WSAPoll(&p, 1, 0);
  if (n == 0) return true;  // nothing pending: neither data nor an end
  if (n == SOCKET_ERROR) return false;
  char byte;
  return ::recv(sock_of(sock), &byte, 1, MSG_PEEK) > 0;
}

void address_of(Handle sock, bool local, std::string& ip, int& port) {
  ip.clear();
  port = -1;
  sockaddr_storage addr{};
  int len = sizeof(addr);
  auto* sa = reinterpret_cast<sockaddr*>(&addr);
  if ((local ? ::getsockname(sock_of(sock), sa, &len) : ::getpeername(sock_of(sock), sa, &len)) !=
      0)
    return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) {
      ip = text;
      port = ntohs(in->sin_port);
    }
  } else if (addr.ss_family == AF_INET6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
    if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text))) {
      ip = text;
      port = ntohs(in6->sin6_port);
    }
  }
}

void claim_address(Handle listener) {
  // On Windows SO_REUSEADDR would let another socket take a port we listen
  // on; exclusive use refuses it, and a port whose connections are only
  // waiting out their end can be bound again without any option.
  BOOL yes = TRUE;
  (void)::setsockopt(sock_of(listener), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                     reinterpret_cast<const char*>(&yes), sizeof(yes));
}

bool set_backlog(Handle listener, int backlog) {
  // Windows keeps the first backlog of a listening socket and answers
  // success; the connections then wait in the smaller one.
  return ::listen(sock_of(listener), backlog) == 0;
}

// Neither call can lose anything: a failure only means that the peer or the
// connection is already gone, which is what both want.
void cut(Handle sock) { (void)::shutdown(sock_of(sock), SD_BOTH); }

void close(Handle sock) {
  (void)::shutdown(sock_of(sock), SD_SEND);
  (void)::closesocket(sock_of(sock));
}

}  // namespace zelmo::socket_io
