// One connection of the loopback server as httplib reads and writes it, with
// the limits a hostile local client must not get around: a request head must
// arrive whole before a deadline and within a size, and a body without a
// declared length stops at a size. Used by the guarded server on the thread
// that serves the connection; one thread at a time.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "web/http/socket_io.h"

namespace zelmo {

class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  // `read_wait` bounds each wait for body data, `write_wait` each wait to
  // write; `max_head_bytes` bounds a request line with its headers.
  ConnectionStream(socket_t sock, Clock::duration read_wait, Clock::duration write_wait,
                   size_t max_head_bytes);

  // Whether a request starts before `deadline`: bytes are waiting, or the
  // peer's end (which the next read reports).
  bool wait_for_request(Clock::time_point deadline);
  // The next reads belong to a request head, which must be complete by
  // `deadline`.
  void begin_head(Clock::time_point deadline);
  // The head is complete; what follows is its body, of which at most
  // `max_bytes` are read when given.
  void begin_body(std::optional<size_t> max_bytes);

  // A limit stopped the reading: the head was late or too long, or the body
  // too long. The connection cannot be reused after this.
  bool cut_short() const { return cut_short_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  // Refills the buffer; false at the end, on failure, or when a limit stops it.
  bool fill();
  Clock::time_point read_deadline() const;

  const socket_t sock_;
  const socket_io::Handle handle_;
  const Clock::duration read_wait_;
  const Clock::duration write_wait_;
  const size_t max_head_bytes_;

  // httplib reads a head one byte at a time.
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;

  bool in_head_ = true;
  Clock::time_point head_deadline_ = Clock::time_point::max();
  size_t head_bytes_ = 0;
  std::optional<size_t> body_left_;
  bool cut_short_ = false;
};

}  // namespace zelmo
