#include "web/http/connection_stream.h"

#include <algorithm>
#include <cstring>

namespace zelmo {

namespace {

constexpr size_t BUFFER_SIZE = 16 * 1024;

}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, Clock::duration read_wait,
                                   Clock::duration write_wait, size_t max_head_bytes)
    : sock_(sock),
      handle_(static_cast<socket_io::Handle>(sock)),
      read_wait_(read_wait),
      write_wait_(write_wait),
      max_head_bytes_(max_head_bytes),
      buffer_(BUFFER_SIZE) {}

bool ConnectionStream::wait_for_request(Clock::time_point deadline) {
  if (begin_ < end_) return true;  // the next request came with the last one
  return socket_io::wait_readable(handle_, deadline) == socket_io::Wait::ready;
}

void ConnectionStream::begin_head(Clock::time_point deadline) {
  in_head_ = true;
  head_deadline_ = deadline;
  head_bytes_ = 0;
  body_left_.reset();
}

void ConnectionStream::begin_body(std::optional<size_t> max_bytes) {
  in_head_ = false;
  body_left_ = max_bytes;
}

ConnectionStream::Clock::time_point ConnectionStream::read_deadline() const {
  return in_head_ ? head_deadline_ : Clock::now() + read_wait_;
}

bool ConnectionStream::fill() {
  begin_ = end_ = 0;
  // Checked before waiting, so that a sender fast enough to always have a
  // byte ready cannot outlast the deadline.
  if (in_head_ && Clock::now() >= head_deadline_) {
    cut_short_ = true;
    return false;
  }
  switch (socket_io::wait_readable(handle_, read_deadline())) {
    case socket_io::Wait::ready:
      break;
    case socket_io::Wait::timed_out:
    case socket_io::Wait::failed:
      cut_short_ = true;
      return false;
  }
  const long long n = socket_io::receive(handle_, buffer_.data(), buffer_.size());
  if (n < 0) cut_short_ = true;
  if (n <= 0) return false;
  end_ = static_cast<size_t>(n);
  return true;
}

bool ConnectionStream::is_readable() const {
  return begin_ < end_ ||
         socket_io::wait_readable(handle_, read_deadline()) == socket_io::Wait::ready;
}

bool ConnectionStream::is_writable() const {
  return socket_io::wait_writable(handle_, Clock::now() + write_wait_) == socket_io::Wait::ready &&
         socket_io::peer_open(handle_);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (cut_short_) return -1;
  if (size == 0) return 0;
  // A limit is checked before anything is buffered for it, so that reading
  // stops at once instead of at the next refill.
  if (in_head_ && head_bytes_ >= max_head_bytes_) {
    cut_short_ = true;
    return -1;
  }
  if (!in_head_ && body_left_ && *body_left_ == 0) {
    cut_short_ = true;
    return -1;
  }
  if (begin_ == end_ && !fill()) return cut_short_ ? -1 : 0;

  size_t n = std::min(size, end_ - begin_);
  if (in_head_) {
    n = std::min(n, max_head_bytes_ - head_bytes_);
    head_bytes_ += n;
  } else if (body_left_) {
    n = std::min(n, *body_left_);
    *body_left_ -= n;
  }
  std::memcpy(ptr, buffer_.data() + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  // Writing to a peer that has gone would only fill the socket's buffer.
  if (!is_writable()) return -1;
  const long long n = socket_io::send(handle_, ptr, size);
  return n < 0 ? -1 : static_cast<ssize_t>(n);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  socket_io::address_of(handle_, false, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  socket_io::address_of(handle_, true, ip, port);
}

}  // namespace zelmo
