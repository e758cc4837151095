#include "web/http/guarded_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>

#include "web/http/connection_stream.h"

namespace zelmo {

namespace {

using Clock = std::chrono::steady_clock;

// Set while a request is served on this thread: the answer asked for the
// connection to end. httplib only writes such a header; it would go on
// reading the connection and take an unread body for the next request.
thread_local bool* t_close_after_answer = nullptr;

bool says_close(const std::string& value) {
  std::string lower = value;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "close";
}

Clock::duration wait_of(time_t sec, time_t usec) {
  return std::chrono::seconds(sec) + std::chrono::microseconds(usec);
}

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits, Authenticator authenticated)
    : limits_(limits),
      authenticated_(std::move(authenticated)),
      registry_(limits.max_unauthenticated) {
  set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (t_close_after_answer && says_close(res.get_header_value("Connection")))
      *t_close_after_answer = true;
  });
}

bool GuardedServer::widen_backlog(int backlog) {
  return socket_io::set_backlog(static_cast<socket_io::Handle>(svr_sock_.load()), backlog);
}

void GuardedServer::shut_down() {
  stop();
  registry_.stop();
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const auto handle = static_cast<socket_io::Handle>(sock);
  ConnectionRegistry::Entry entry(handle);
  registry_.admit(entry);
  ConnectionStream strm(sock, wait_of(read_timeout_sec_, read_timeout_usec_),
                        wait_of(write_timeout_sec_, write_timeout_usec_), limits_.max_head_bytes);
  // The framing of a body that declares no length costs a sane sender far
  // less than the body itself; past this the sender is not sane.
  const size_t max_unframed_bytes = 2 * limits_.max_payload + limits_.max_head_bytes;

  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    if (registry_.cut(entry)) break;
    const auto now = Clock::now();
    // Without the token a connection gets one head time from its arrival in
    // all, however many requests it makes.
    const auto head_deadline = registry_.authenticated(entry)
                                   ? now + limits_.head_time
                                   : entry.admitted() + limits_.head_time;
    if (now >= head_deadline) break;
    strm.begin_head(head_deadline);
    if (!strm.wait_for_request(std::min(now + limits_.idle_time, head_deadline))) break;

    bool client_closes = false;
    bool close_after_answer = false;
    t_close_after_answer = &close_after_answer;
    ok = process_request(strm, left == 1, client_closes, [&](httplib::Request& req) {
      if (authenticated_(req)) registry_.authenticate(entry);
      // httplib limits a body of declared length itself, reading and
      // dropping an oversized one so that its sender still gets the answer.
      const bool declared =
          req.has_header("Content-Length") && !req.has_header("Transfer-Encoding");
      strm.begin_body(declared ? std::nullopt : std::optional<size_t>(max_unframed_bytes));
    });
    t_close_after_answer = nullptr;
    if (!ok || client_closes || close_after_answer || strm.cut_short() || registry_.cut(entry))
      break;
  }
  registry_.release(entry);
  socket_io::close(handle);
  return ok;
}

}  // namespace zelmo
