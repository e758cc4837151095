// Operations on one accepted connection of the loopback server: wait until it
// can be read or written with a deadline, read, write, ask whether the peer is
// still there, and cut it from another thread. Used by the connection stream
// and the connection registry; each call blocks at most until its deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelmo::socket_io {

// The platform's socket, widened so that portable code can hold it.
using Handle = std::intptr_t;
using Deadline = std::chrono::steady_clock::time_point;

enum class Wait { ready, timed_out, failed };

// Whether data (or the peer's end) can be read before `deadline`.
Wait wait_readable(Handle sock, Deadline deadline);
// Whether some data can be written before `deadline`.
Wait wait_writable(Handle sock, Deadline deadline);

// Bytes read (> 0), 0 at the peer's end, < 0 on failure.
long long receive(Handle sock, char* buffer, size_t size);
// Bytes written (> 0), < 0 on failure; never raises a signal.
long long send(Handle sock, const char* data, size_t size);

// False once the peer has closed its side or the connection failed; does not
// wait and does not consume anything.
bool peer_open(Handle sock);

// The peer's (or our own) address and port, or "" and -1.
void address_of(Handle sock, bool local, std::string& ip, int& port);

// Makes a listening socket bindable again right after an earlier run let go
// of its port, but never to a port that another socket still holds, so that a
// second instance fails to bind instead of sharing our connections.
void claim_address(Handle listener);

// Lets `backlog` connections wait on a listening socket for their accept.
// Answers false when the system refuses.
bool set_backlog(Handle listener, int backlog);

// Ends both directions: a thread blocked on the connection wakes up and sees
// its end. The socket stays open until close().
void cut(Handle sock);
// Sends our end after what was written, then releases the socket.
void close(Handle sock);

}  // namespace zelmo::socket_io
