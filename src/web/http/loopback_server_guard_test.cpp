// The loopback server against hostile local clients: clients that trickle a
// request head, hold connections without the token, or send bodies that never
// end. Driven through raw sockets, so that the test decides every byte.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "support/loopback_socket.h"
#include "support/temp_dir.h"
#include "web/bridge.h"
#include "web/http/loopback_server.h"

namespace zelmo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TempDir;

// Waits for something the server does. The limit only keeps a broken server
// from hanging the run; it says nothing about speed.
constexpr auto HANG_GUARD = 20s;

// One client connection whose every byte the test writes and reads itself.
class RawConnection {
 public:
  explicit RawConnection(int port) : socket_(port) {}

  bool connected() const { return socket_.connected(); }

  // False once the server has ended the connection.
  bool send_all(std::string_view data) {
    const auto deadline = Clock::now() + HANG_GUARD;
    while (!data.empty()) {
      const long long n = socket_.send_now(data);
      if (n < 0) return false;
      if (n == 0 && socket_io::wait_writable(socket_.handle(), deadline) != socket_io::Wait::ready)
        return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // Sends what the socket takes at once; false once the server ended it.
  bool send_some(std::string_view data) { return socket_.send_now(data) >= 0; }

  // Reads until `text` has arrived; false when the connection ended first or
  // the guard ran out.
  bool read_until(std::string_view text) {
    const auto deadline = Clock::now() + HANG_GUARD;
    while (received_.find(text) == std::string::npos)
      if (!receive_more(deadline)) return false;
    return true;
  }

  // The next answer's status, with its body when it has a length; nothing
  // when the connection ended first.
  struct Answer {
    int status = 0;
    std::string head;
    std::string body;
  };
  std::optional<Answer> read_answer() {
    if (!read_until("\r\n\r\n")) return std::nullopt;
    Answer a;
    const size_t head_end = received_.find("\r\n\r\n") + 4;
    a.head = received_.substr(0, head_end);
    received_.erase(0, head_end);
    if (a.head.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
    a.status = std::stoi(a.head.substr(9, 3));
    const size_t at = a.head.find("Content-Length: ");
    if (at != std::string::npos) {
      const size_t length = std::stoul(a.head.substr(at + 16));
      const auto deadline = Clock::now() + HANG_GUARD;
      while (received_.size() < length)
        if (!receive_more(deadline)) return std::nullopt;
      a.body = received_.substr(0, length);
      received_.erase(0, length);
    }
    return a;
  }

  // Whether the server ends the connection before the guard runs out; what
  // arrives meanwhile is kept in extra().
  bool wait_ended() {
    const auto deadline = Clock::now() + HANG_GUARD;
    while (Clock::now() < deadline) {
      if (!receive_more(deadline)) return ended_;
    }
    return false;
  }
  // Whether the server has ended the connection by now, without waiting.
  bool ended_now() {
    receive_more(Clock::now());
    return ended_;
  }
  const std::string& extra() const { return received_; }

 private:
  // False when nothing came before `deadline` or the connection ended.
  bool receive_more(Clock::time_point deadline) {
    if (ended_) return false;
    if (socket_io::wait_readable(socket_.handle(), deadline) != socket_io::Wait::ready)
      return false;
    char buf[16384];
    const long long n = socket_io::receive(socket_.handle(), buf, sizeof(buf));
    if (n <= 0) {
      // A reset counts as an end too: the server closed with our bytes unread.
      ended_ = true;
      return false;
    }
    received_.append(buf, static_cast<size_t>(n));
    return true;
  }

  testing::LoopbackSocket socket_;
  std::string received_;
  bool ended_ = false;
};

// Keeps writing to one connection from a thread of its own until stopped or
// until the server ends it: a sender that never finishes.
class EndlessSender {
 public:
  EndlessSender(RawConnection& conn, std::string piece, std::chrono::milliseconds every)
      : thread_([this, &conn, piece = std::move(piece), every] {
          while (!stop_ && conn.send_some(piece)) std::this_thread::sleep_for(every);
        }) {}
  ~EndlessSender() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class GuardedLoopback : public ::testing::Test {
 protected:
  GuardedLoopback() : ctx_(temp_.path()) {
    testing::write_bytes(temp_ / "page.html", "<!doctype html><title>ゼルモ</title>\n");
    bridge_.add("quick", [](const json&) { return json("quick"); });
    bridge_.add("echo", [](const json& args) { return arg_json(args, 0); });
  }

  void start(const ConnectionLimits& limits) {
    server_ = std::make_unique<LoopbackServer>(bridge_, temp_ / "page.html", ctx_, nullptr, limits);
    const std::string url = server_->start(0);
    ASSERT_FALSE(url.empty());
    token_ = url.substr(url.find("token=") + 6);
  }

  int port() const { return server_->port(); }
  std::string host_line() const { return "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"; }
  std::string bearer_line() const { return "Authorization: Bearer " + token_ + "\r\n"; }
  // A whole call as a browser sends it.
  std::string call_request(const std::string& method, const std::string& body) const {
    return "POST /api/" + method + " HTTP/1.1\r\n" + host_line() + bearer_line() +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  }

  // A call through httplib's client, as in every other test of the server.
  httplib::Result call(const std::string& method, const std::string& body) {
    httplib::Client client("127.0.0.1", port());
    client.set_connection_timeout(HANG_GUARD);
    client.set_read_timeout(HANG_GUARD);
    return client.Post("/api/" + method, {{"Authorization", "Bearer " + token_}}, body,
                       "application/json");
  }

  TempDir temp_;
  AppContext ctx_;
  Bridge bridge_;
  std::unique_ptr<LoopbackServer> server_;
  std::string token_;
};

TEST_F(GuardedLoopback, SlowHeadersFromHundredsOfClientsDoNotStarveCalls) {
  // Hundreds of connections are opened here, besides the server's own.
  ASSERT_TRUE(testing::allow_many_sockets());
  start(ConnectionLimits{});  // the program's own limits

  // Each sends the start of a call and then one more byte now and then,
  // never finishing its head.
  constexpr int SLOW_CLIENTS = 600;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < SLOW_CLIENTS; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port()));
    ASSERT_TRUE(slow.back()->connected()) << i;
    slow.back()->send_some("POST /api/quick HTTP/1.1\r\n" + host_line() + "X-Slow: ");
  }
  // One more byte for each of them now and then, until the test ends.
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done) {
      for (auto& conn : slow) conn->send_some("a");
      std::this_thread::sleep_for(500ms);
    }
  });
  struct StopTrickle {
    std::atomic<bool>& done;
    std::thread& thread;
    ~StopTrickle() {
      done = true;
      thread.join();
    }
  } stop_trickle{done, trickle};

  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    auto res = call("quick", "[]");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "\"quick\"");
  }
}

TEST_F(GuardedLoopback, ConnectionsThatMissTheHeadTimeAreEnded) {
  ConnectionLimits limits;
  // Long enough for a loaded machine to read a head that is all there.
  limits.head_time = 1s;
  limits.idle_time = 1s;
  start(limits);

  struct Case {
    const char* what;
    // Done once; false fails the case.
    std::function<bool(RawConnection&)> begin;
    // Repeated until the server ends the connection; false when it has.
    std::function<bool(RawConnection&)> step;
  };
  const auto trickle_head = [](RawConnection& c) {
    std::this_thread::sleep_for(20ms);
    return c.send_some("a");
  };
  const Case cases[] = {
      {"a head that never ends",
       [&](RawConnection& c) {
         return c.send_all("GET /?token=" + token_ + " HTTP/1.1\r\n" + host_line() + "X-Slow: ");
       },
       trickle_head},
      {"the second head of an authenticated connection never ends",
       [&](RawConnection& c) {
         if (!c.send_all(call_request("quick", "[]"))) return false;
         auto answer = c.read_answer();
         if (!answer || answer->status != 200) return false;
         return c.send_all("POST /api/quick HTTP/1.1\r\n" + host_line() + "X-Slow: ");
       },
       trickle_head},
      {"quick requests that never present the token", [](RawConnection&) { return true; },
       [&](RawConnection& c) {
         std::this_thread::sleep_for(20ms);
         if (!c.send_all("GET /favicon.ico HTTP/1.1\r\n" + host_line() + "\r\n")) return false;
         auto answer = c.read_answer();
         return answer && answer->status == 404;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection conn(port());
    ASSERT_TRUE(conn.connected());
    ASSERT_TRUE(c.begin(conn));
    const auto guard = Clock::now() + HANG_GUARD;
    bool ended = false;
    while (!ended && Clock::now() < guard) ended = !c.step(conn) || conn.ended_now();
    EXPECT_TRUE(ended);
  }
  // Meanwhile a page is served as always.
  auto res = call("quick", "[]");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
}

TEST_F(GuardedLoopback, OnlyConnectionsWithoutTheTokenCountAgainstTheirLimit) {
  ConnectionLimits limits;
  limits.max_unauthenticated = 4;
  limits.head_time = 600s;  // nothing here ends by time
  limits.idle_time = 600s;
  start(limits);

  // Open event streams hold their connections for as long as the page lives.
  constexpr size_t STREAMS = 8;
  std::vector<std::unique_ptr<RawConnection>> streams;
  for (size_t i = 0; i < STREAMS; ++i) {
    streams.push_back(std::make_unique<RawConnection>(port()));
    ASSERT_TRUE(streams.back()->send_all("GET /events?token=" + token_ + " HTTP/1.1\r\n" +
                                         host_line() + "\r\n"));
    auto answer = streams.back()->read_answer();
    ASSERT_TRUE(answer) << i;
    ASSERT_EQ(answer->status, 200) << i;
  }

  // Idle connections beyond the limit end the ones that waited longest.
  constexpr size_t IDLE = 24;
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (size_t i = 0; i < IDLE; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port()));
    ASSERT_TRUE(idle.back()->connected());
  }
  size_t ended = 0;
  const auto guard = Clock::now() + HANG_GUARD;
  while (Clock::now() < guard) {
    ended = 0;
    for (auto& conn : idle) ended += conn->ended_now() ? 1 : 0;
    if (ended >= IDLE - limits.max_unauthenticated) break;
    std::this_thread::sleep_for(10ms);
  }
  // Each end was made by one more arrival, so every idle connection has
  // arrived by now and no more ends follow.
  EXPECT_EQ(ended, IDLE - limits.max_unauthenticated);

  ASSERT_TRUE(server_->call_page("still", json::array()));
  for (size_t i = 0; i < STREAMS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(streams[i]->read_until("data: still()\n\n"));
  }
  auto res = call("quick", "[]");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
}

TEST_F(GuardedLoopback, BodiesThatNeverEndAreRefusedWithoutReadingTheRest) {
  ConnectionLimits limits;
  limits.max_payload = 64 << 10;
  limits.max_head_bytes = 16 << 10;
  start(limits);

  const std::string kilobyte(1024, 'a');
  const std::string chunk = "400\r\n" + kilobyte + "\r\n";
  // More than the limit at once, then more for ever.
  std::string chunks;
  for (size_t sent = 0; sent <= limits.max_payload; sent += kilobyte.size()) chunks += chunk;
  const std::string beyond_limit(limits.max_payload + kilobyte.size(), 'a');
  struct Case {
    const char* what;
    std::string head;
    std::string more;  // sent until the server ends the connection
    int status;
  };
  // clang-format off
  const Case cases[] = {
      {"chunked call",
       "POST /api/echo HTTP/1.1\r\n" + host_line() + bearer_line() +
           "Transfer-Encoding: chunked\r\n\r\n" + chunks,
       chunk, 413},
      {"call without a length",
       "POST /api/echo HTTP/1.1\r\n" + host_line() + bearer_line() + "\r\n" + beyond_limit,
       kilobyte, 413},
      {"body for a path that takes none",
       "POST /?token=" + token_ + " HTTP/1.1\r\n" + host_line() +
           "Content-Length: 1000000000\r\n\r\n" + kilobyte,
       kilobyte, 404},
      {"call without the token",
       "POST /api/echo HTTP/1.1\r\n" + host_line() + "Transfer-Encoding: chunked\r\n\r\n" + chunk,
       chunk, 401},
      {"head that never ends",
       "POST /api/echo HTTP/1.1\r\n" + host_line() + "X-Long: " + beyond_limit,
       kilobyte, 400},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection conn(port());
    ASSERT_TRUE(conn.connected());
    conn.send_all(c.head);  // the server may end it before it has all
    EndlessSender sender(conn, c.more, 5ms);
    auto answer = conn.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    if (!answer->body.empty()) {
      EXPECT_TRUE(json::parse(answer->body)["error"].is_string()) << answer->body;
    }
    EXPECT_TRUE(conn.wait_ended());
  }

  // Within the limit, a chunked call is read whole.
  const std::string text(limits.max_payload - 100, 'x');
  const std::string args = "[\"" + text + "\"]";
  std::string body;
  for (size_t at = 0; at < args.size(); at += 1000) {
    const std::string piece = args.substr(at, 1000);
    char size[16];
    std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
    body += size + piece + "\r\n";
  }
  body += "0\r\n\r\n";
  RawConnection conn(port());
  ASSERT_TRUE(conn.send_all("POST /api/echo HTTP/1.1\r\n" + host_line() + bearer_line() +
                            "Transfer-Encoding: chunked\r\n\r\n" + body));
  auto answer = conn.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "\"" + text + "\"");
}

TEST_F(GuardedLoopback, RefusedBodyIsNeverTakenForAnotherRequest) {
  start(ConnectionLimits{});
  // The body of a refused call is left unread; were the connection kept,
  // its bytes would be read as the next request and answered.
  const std::string smuggled = "GET /favicon.ico HTTP/1.1\r\n" + host_line() + "\r\n";
  RawConnection conn(port());
  ASSERT_TRUE(conn.send_all("POST /api/echo HTTP/1.1\r\n" + host_line() + "Content-Length: " +
                            std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled));
  auto answer = conn.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);
  EXPECT_TRUE(conn.wait_ended());
  EXPECT_EQ(conn.extra(), "");
}

}  // namespace
}  // namespace zelmo
