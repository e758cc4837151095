#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "support/loopback_socket.h"

namespace zelmo::testing {

namespace {

// Winsock must be ready before the first socket, whoever else started it.
void start_winsock() {
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("Winsock does not start");
}

SOCKET sock_of(socket_io::Handle sock) { return static_cast<SOCKET>(sock); }

}  // namespace

LoopbackSocket::LoopbackSocket(int port)
    : sock_((start_winsock(), static_cast<socket_io::Handle>(::socket(AF_INET, SOCK_STREAM, 0)))) {
  if (sock_of(sock_) == INVALID_SOCKET) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock_of(sock_), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return;
  // Sends must never wait; every read here waits for readiness first.
  u_long non_blocking = 1;
  connected_ = ::ioctlsocket(sock_of(sock_), FIONBIO, &non_blocking) == 0;
}

LoopbackSocket::~LoopbackSocket() {
  if (sock_of(sock_) == INVALID_SOCKET) return;
  socket_io::cut(sock_);
  socket_io::close(sock_);
}

long long LoopbackSocket::send_now(std::string_view data) {
  const int size = static_cast<int>(std::min<size_t>(data.size(), INT_MAX));
  const int n = ::send(sock_of(sock_), data.data(), size, 0);
  if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  return n;
}

// Windows sets no per-process limit on sockets.
bool allow_many_sockets() { return true; }

}  // namespace zelmo::testing
