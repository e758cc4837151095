#include "web/http/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "support/loopback_socket.h"
#include "support/temp_dir.h"
#include "support/wine.h"
#include "web/bridge.h"
#include "web/protocol.h"
#include "web/ui_thread.h"

namespace zelmo {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Waits for something another thread does. The limit only keeps a broken
// server from hanging the run; it says nothing about speed.
constexpr auto HANG_GUARD = 20s;

// A latch that is set once and never cleared: a wait() that comes after set() returns at once, so
// it does not matter which thread gets there first.
class Signal {
 public:
  // Notifies while still holding the lock. A waiter cannot return from wait() before the lock is
  // released, so cv_ is no longer in use here when the waiter goes on and perhaps destroys the
  // object.
  void set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    cv_.notify_all();
  }
  // False when HANG_GUARD ran out first. The predicate is checked before sleeping and after each
  // wake-up, which covers both an earlier set() and a spurious wake-up.
  bool wait() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, HANG_GUARD, [&] { return set_; });
  }
  // Looks without waiting; the fixture's destructor uses it to tell whether there is a slow call
  // to wait for at all.
  bool is_set() {
    std::lock_guard lock(mutex_);
    return set_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// What send() keeps of an answer. A status of 0 means that no answer came.
struct Reply {
  int status = 0;
  std::string body;
  httplib::Headers headers;
  // Looks the name up without regard to case, as httplib::Headers compares its keys that way. A
  // missing header and an empty one both give "".
  std::string header(const std::string& key) const {
    auto it = headers.find(key);
    return it == headers.end() ? "" : it->second;
  }
};

// Reads an event stream on its own thread and splits it into the data of
// each event, the way a browser's EventSource does. It reads the socket
// itself and looks now and then whether it should stop: a page that goes
// away must end its stream at once, and under Wine a thread that waits on a
// socket wakes only for data or the peer's end, not when the socket is shut
// down on this side (the server's next keep-alive comes seconds later).
class EventReader {
 public:
  // The thread is started in the body and not in the initialiser list: thread_ is declared before
  // mutex_, cv_ and the results, which the thread uses and which must exist first. The path is
  // captured by copy because the caller's string may be gone while the thread still runs.
  EventReader(int port, const std::string& path) : socket_(port) {
    thread_ = std::thread([this, port, path] {
      read_stream("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\n\r\n");
      // Reached from every return in read_stream(), a failed connection included, so that the
      // waiting methods wake up instead of sitting out the guard.
      std::lock_guard lock(mutex_);
      ended_ = true;
      cv_.notify_all();
    });
    // The page has subscribed once its answer has begun.
    wait_status();
  }
  // The reading loop looks at stop_ at least every STOP_CHECK while nothing arrives, so the join
  // is short. The socket is destroyed after the thread has ended.
  ~EventReader() {
    stop_ = true;
    thread_.join();
  }

  // The data of the first `count` events, or what came before the stream
  // ended or the guard ran out.
  std::vector<std::string> wait_for(size_t count) {
    // Gives a copy of everything received so far, which may be more than `count` events; a test
    // that compares the whole vector therefore also notices surplus ones.
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, HANG_GUARD, [&] { return events_.size() >= count || ended_; });
    return events_;
  }
  // Like wait_for, without copying the events.
  size_t wait_for_count(size_t count) {
    // Meant for long runs: PageThatStopsReadingDoesNotHoldUpOthers asks again and again while up
    // to 20000 events of over 1 KB pile up.
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, HANG_GUARD, [&] { return events_.size() >= count || ended_; });
    return events_.size();
  }
  // 0 when the stream ended, or the guard ran out, before a whole head had arrived; -1 when the
  // head did not begin with "HTTP/1.1 ".
  int wait_status() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, HANG_GUARD, [&] { return status_ != 0 || ended_; });
    return status_;
  }
  // False means that the stream was still open after HANG_GUARD.
  bool wait_ended() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, HANG_GUARD, [&] { return ended_; });
  }
  // Filled under the same lock as status_, so it is complete once wait_status() has answered
  // something other than 0.
  std::string content_type() {
    std::lock_guard lock(mutex_);
    return content_type_;
  }

 private:
  // How often the reading thread looks whether the page has gone away.
  static constexpr auto STOP_CHECK = 50ms;

  // Runs on the reader's thread without holding mutex_, and takes it just to publish results.
  // Returning, for whatever reason, means that the stream is over.
  void read_stream(const std::string& request) {
    if (!socket_.connected()) return;
    // The socket may take a part of the request, or nothing for now. On 0 the loop waits until the
    // socket is writable and tries the same bytes again; a negative result ends the stream.
    for (std::string_view left = request; !left.empty();) {
      const long long n = socket_.send_now(left);
      if (n < 0) return;
      if (n == 0 && socket_io::wait_writable(socket_.handle(),
                                             std::chrono::steady_clock::now() + HANG_GUARD) !=
                        socket_io::Wait::ready)
        return;
      left.remove_prefix(static_cast<size_t>(n));
    }
    // Received bytes not yet decoded. A head or a chunk may be spread over several receives, so an
    // unfinished piece stays here until the rest has come.
    std::string in;
    bool chunked = false;
    bool in_body = false;
    char buf[16384];
    while (!stop_) {
      const auto wait =
          socket_io::wait_readable(socket_.handle(), std::chrono::steady_clock::now() + STOP_CHECK);
      // Nothing arrived within STOP_CHECK: go round again to look at stop_.
      if (wait == socket_io::Wait::timed_out) continue;
      if (wait == socket_io::Wait::failed) return;
      const long long n = socket_io::receive(socket_.handle(), buf, sizeof(buf));
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
      if (!in_body) {
        const size_t head_end = in.find("\r\n\r\n");
        // The blank line that ends the head is not here yet.
        if (head_end == std::string::npos) continue;
        // Keeps the CR LF of the last header line, because header_of() accepts just lines that end
        // in one. The erase below takes all four bytes, and body bytes that came with the head
        // stay in `in`.
        const std::string head = in.substr(0, head_end + 2);
        in.erase(0, head_end + 4);
        chunked = header_of(head, "transfer-encoding") == "chunked";
        std::lock_guard lock(mutex_);
        // "HTTP/1.1 " is 9 characters long, so "HTTP/1.1 200 OK" gives the three digits "200". Any
        // other beginning gives -1, which is not 0 and so still wakes wait_status().
        status_ = head.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(head.substr(9, 3)) : -1;
        content_type_ = header_of(head, "content-type");
        cv_.notify_all();
        in_body = true;
      }
      // An answer without chunks, such as a refusal with a length, is passed on as it comes until
      // the connection ends.
      if (!chunked) {
        take(in);
        in.clear();
        continue;
      }
      // Each chunk: its size in hexadecimal, CR LF, the data, CR LF; size 0 ends.
      for (;;) {
        const size_t line_end = in.find("\r\n");
        if (line_end == std::string::npos) break;
        // For "5\r\nhello\r\n", line_end is 1 and size is 5: the chunk is whole at 1 + 2 + 5 + 2 =
        // 10 bytes, its data starts at 3, and all 10 bytes are then removed.
        const size_t size = std::stoul(in.substr(0, line_end), nullptr, 16);
        // The server finished the stream in the orderly way; the connection itself may still be
        // open.
        if (size == 0) return;
        // The chunk is incomplete. `in` is left as it is, so its size line is simply parsed again
        // after the next receive.
        if (in.size() < line_end + 2 + size + 2) break;
        take(in.substr(line_end + 2, size));
        in.erase(0, line_end + 2 + size + 2);
      }
    }
  }

  // The value of a header of `head` whose name is `lower_name` in any case.
  static std::string header_of(const std::string& head, const std::string& lower_name) {
    // Starts at the first CR LF and so skips the status line. `at` moves to the end of the current
    // line before any `continue`, which is what makes the loop advance past lines that do not
    // match.
    for (size_t at = head.find("\r\n"); at != std::string::npos;) {
      const size_t start = at + 2;
      at = head.find("\r\n", start);
      if (at == std::string::npos) break;
      const std::string line = head.substr(start, at - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      // The cast to unsigned char is required: std::tolower is undefined for the negative values a
      // plain char may hold.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name != lower_name) continue;
      const size_t value = line.find_first_not_of(' ', colon + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
    return "";
  }

  // Appends and splits under one lock, so a waiting test never sees bytes counted as an event
  // before the event is complete.
  void take(const std::string& data) {
    std::lock_guard lock(mutex_);
    buffer_.append(data);
    split_events();
    cv_.notify_all();
  }

  // The caller must hold mutex_; locking it here again would deadlock. One call may yield several
  // events, or none when the block is still unfinished.
  void split_events() {
    size_t end;
    // Resume the search where the last one stopped: events may be large
    // and arrive in many small pieces.
    while ((end = buffer_.find("\n\n", scanned_)) != std::string::npos) {
      // Takes the first of the two line breaks along, so that each line of the block ends in '\n'
      // and the search for `eol` below always succeeds. The erase removes both.
      const std::string block = buffer_.substr(0, end + 1);
      buffer_.erase(0, end + 2);
      // The rest of the buffer has moved to the front, so the old position no longer fits.
      scanned_ = 0;
      std::string data;
      bool has_data = false;
      for (size_t at = 0; at < block.size();) {
        const size_t eol = block.find('\n', at);
        const std::string line = block.substr(at, eol - at);
        at = eol + 1;
        if (line.rfind("data: ", 0) != 0) continue;  // comments (keep-alive)
        // Several data lines make one event, joined by line breaks: "data: a\ndata: b\n\n" becomes
        // "a\nb".
        if (has_data) data += '\n';
        data += line.substr(6);
        has_data = true;
      }
      // Asks has_data and not whether `data` is empty: an event with empty data counts, while a
      // block of nothing but comments, such as the keep-alive, does not.
      if (has_data) events_.push_back(data);
    }
    // Steps back by one byte because the last one may be the first half of a pair. After "data:
    // a\n" (8 bytes) scanned_ is 7; when the second '\n' arrives, the search from 7 finds the
    // pair.
    scanned_ = buffer_.empty() ? 0 : buffer_.size() - 1;
  }

  testing::LoopbackSocket socket_;
  // Atomic because the reading loop looks at it without taking mutex_.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards everything declared below it except cv_; socket_ belongs to the reading thread alone
  // once that has started.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string buffer_;
  size_t scanned_ = 0;
  std::vector<std::string> events_;
  int status_ = 0;
  std::string content_type_;
  bool ended_ = false;
};

// A started server with its bridge, page file and token, made anew for each test. The order of the
// members matters: server_ comes after the bridge, the context and the signals it depends on, so
// it is stopped and destroyed before them.
class LoopbackFixture : public ::testing::Test {
 protected:
  LoopbackFixture() : ctx_(temp_.path()) {
    testing::write_bytes(page_file(), PAGE);
    // Both arguments have defaults, so "[]" and a null first argument are valid calls, while a
    // number in the place of the text is refused as bad_arguments.
    bridge_.add("greet", [](const json& args) {
      json out = json::object();
      out["text"] = "こんにちは、" + arg_string(args, 0, "世界");
      out["times"] = arg_int(args, 1, 1);
      return out;
    });
    // The return type has to be written out: a body that just throws would be deduced as void.
    bridge_.add("fail", [](const json&) -> json {
      throw std::runtime_error("ファイルがありません: 報告書.xlsx");
    });
    bridge_.add("secret", [](const json&) { return json("secret"); });
    // Blocks its bridge call until a test sets slow_release_. The wait gives up after HANG_GUARD,
    // so a test that forgets the release ends late but does not hang.
    bridge_.add("slow", [this](const json&) {
      slow_started_.set();
      slow_release_.wait();
      // Must come before slow_finished_ is set: from then on the destructor may go on and destroy
      // this flag.
      slow_returned_ = true;
      slow_finished_.set();  // the last touch of the fixture
      return json("slow");
    });
    bridge_.add("quick", [](const json&) { return json("quick"); });
    // Copies its argument and answers it: copying and writing JSON recurse
    // once per level of nesting.
    bridge_.add("echo", [](const json& args) { return arg_json(args, 0); });
  }
  ~LoopbackFixture() override {
    // A call still blocked must not outlive the state it refers to.
    slow_release_.set();
    // Waits just for a call that has begun; without the check, every test that never calls "slow"
    // would sit here for the whole guard time. server_.stop() does not help, because it leaves
    // running bridge calls to finish on their own.
    if (slow_started_.is_set()) slow_finished_.wait();
  }

  // Starting happens here and not in the constructor because the ASSERT macros return from the
  // function, which a constructor does not allow.
  void SetUp() override {
    url_ = server_.start(0);
    ASSERT_FALSE(url_.empty());
    // Skips the 6 characters of "token=" and takes the rest; the token is the last part of the
    // address.
    token_ = url_.substr(url_.find("token=") + 6);
  }

  std::filesystem::path page_file() const { return temp_ / "page.html"; }
  int port() const { return server_.port(); }
  httplib::Headers bearer() const { return {{"Authorization", "Bearer " + token_}}; }

  // Uses a new client, and so a new connection, for every request: a connection that the server
  // closes after a refusal cannot disturb the next one. Any method other than "POST" is sent as a
  // GET, and `body` is then ignored.
  Reply send(const std::string& method, const std::string& path, const httplib::Headers& headers,
             const std::string& body = "") {
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(HANG_GUARD).count(),
                            0);
    httplib::Result res = method == "POST" ? client.Post(path, headers, body, "application/json")
                                           : client.Get(path, headers);
    Reply reply;
    if (!res) {
      // ADD_FAILURE and not ASSERT, since this function returns a value. The caller gets a Reply
      // with status 0, which fails its own check as well.
      ADD_FAILURE() << method << " " << path << ": " << httplib::to_string(res.error());
      return reply;
    }
    reply.status = res->status;
    reply.body = res->body;
    reply.headers = res->headers;
    return reply;
  }
  // A bridge call with the right token; tests of the access rules use send() and choose the
  // headers themselves.
  Reply call(const std::string& method, const std::string& body) {
    return send("POST", "/api/" + method, bearer(), body);
  }

  static constexpr const char* PAGE = "<!doctype html><title>ゼルモ</title><p>一覧</p>\n";

  // Declared first and so destroyed last: the context and the page file use this folder for as
  // long as the server lives.
  TempDir temp_;
  AppContext ctx_;
  Bridge bridge_;
  Signal slow_started_;
  Signal slow_release_;
  Signal slow_finished_;
  // Written on the thread that runs the bridge call and read on the test's thread.
  std::atomic<bool> slow_returned_{false};
  // Without a UiThread, as when the program has no window thread; post() then answers false.
  LoopbackServer server_{bridge_, page_file(), ctx_, nullptr};
  std::string url_;
  std::string token_;
};

// These add nothing to the fixture. They give each group of tests a suite name of its own, which
// can be picked with a filter such as LoopbackApi.*.
class LoopbackApi : public LoopbackFixture {};
class LoopbackAccess : public LoopbackFixture {};
class LoopbackEvents : public LoopbackFixture {};
class LoopbackPage : public LoopbackFixture {};

TEST_F(LoopbackApi, AnswersResultsAsUtf8Json) {
  struct Case {
    std::string body;
    std::string expected;  // the exact answer: UTF-8, never \u escapes
  };
  const Case cases[] = {
      {"[]", R"({"text":"こんにちは、世界","times":1})"},
      {"[null, 3]", R"({"text":"こんにちは、世界","times":3})"},
      {R"(["ゼルモ 📁", 2])", R"({"text":"こんにちは、ゼルモ 📁","times":2})"},
      {R"(["\u30bc\u30eb\u30e2"])", R"({"text":"こんにちは、ゼルモ","times":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Reply reply = call("greet", c.body);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, c.expected);
    EXPECT_EQ(reply.header("Content-Type"), "application/json; charset=utf-8");
  }
}

TEST_F(LoopbackApi, FailedCallAnswers500WithItsTextAndKind) {
  const Reply reply = call("fail", "[]");
  EXPECT_EQ(reply.status, 500);
  // Compares parsed values, so that the order of the keys in the answer does not matter.
  EXPECT_EQ(json::parse(reply.body),
            json::parse(R"({"error":"ファイルがありません: 報告書.xlsx","kind":"failed"})"));
}

TEST_F(LoopbackApi, CallsThatReachNoMethodAnswerTheirKindAndText) {
  struct Case {
    const char* method;
    std::string body;
    int status;
    json answer;
  };
  // The error texts count arguments from 1, so the wrong value at index 0 is reported as the first
  // argument.
  const Case cases[] = {
      {"nothing",
       "[]",
       404,
       {{"error", "そのような操作はありません: nothing"}, {"kind", "unknown_method"}}},
      {"greet",
       "[42]",
       400,
       {{"error", "1 番目の引数は文字列でなければなりません"}, {"kind", "bad_arguments"}}},
      {"greet",
       R"({"0":"a"})",
       400,
       {{"error", "引数は JSON の配列でなければなりません"}, {"kind", "bad_arguments"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.body);
    const Reply reply = call(c.method, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(json::parse(reply.body), c.answer);
  }
}

TEST_F(LoopbackApi, BlockedCallDoesNotDelayAnother) {
  // The launch policy matters: a deferred task would not run before get(), and slow_started_ would
  // never be set.
  auto slow = std::async(std::launch::async, [this] { return call("slow", "[]"); });
  // Without this wait the quick call could be over before the slow one had reached the bridge, and
  // the test would prove nothing.
  ASSERT_TRUE(slow_started_.wait());

  const Reply quick = call("quick", "[]");
  EXPECT_EQ(quick.status, 200);
  EXPECT_EQ(quick.body, "\"quick\"");
  EXPECT_FALSE(slow_returned_);  // the first call was still blocked all along

  slow_release_.set();
  const Reply reply = slow.get();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "\"slow\"");
}

TEST_F(LoopbackApi, StopReleasesAHandlerWaitingForABlockedCall) {
  // Uses a client of its own because send() records a failure when the connection is cut, which is
  // a valid outcome here.
  auto slow = std::async(std::launch::async, [this] {
    httplib::Client client("127.0.0.1", port());
    return static_cast<bool>(client.Post("/api/slow", bearer(), "[]", "application/json"));
  });
  ASSERT_TRUE(slow_started_.wait());
  server_.stop();
  slow.get();  // answered or cut off, but no longer waiting
  // slow_release_ has not been set, so this shows that the handler was let go by stop() and not by
  // the method returning after its own guard time.
  EXPECT_FALSE(slow_returned_);
  EXPECT_FALSE(server_.call_page("late", json::array()));
}

TEST_F(LoopbackAccess, RefusesBadRequestsWithTheRightStatus) {
  struct Case {
    const char* what;
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
    int status;
  };
  // As long as the real token, so that the length alone cannot give it away as wrong.
  const std::string wrong = std::string(token_.size(), '0');
  const httplib::Headers auth = bearer();
  // clang-format off
  const Case cases[] = {
      {"api without token", "POST", "/api/greet", {}, "[]", 401},
      {"api with wrong token", "POST", "/api/greet", {{"Authorization", "Bearer " + wrong}}, "[]",
       401},
      {"api with token prefix only", "POST", "/api/greet",
       {{"Authorization", "Bearer " + token_.substr(0, 16)}}, "[]", 401},
      {"api with token as query", "POST", "/api/greet?token=" + token_, {}, "[]", 401},
      {"token is checked before the method", "POST", "/api/nothing", {}, "[]", 401},
      {"events without token", "GET", "/events", {}, "", 401},
      {"events with wrong token", "GET", "/events?token=" + wrong, {}, "", 401},
      {"page without token", "GET", "/", {}, "", 401},
      {"page with wrong token", "GET", "/?token=" + wrong, {}, "", 401},
      {"unknown method", "POST", "/api/nothing", auth, "[]", 404},
      {"hidden method", "POST", "/api/_secret", auth, "[]", 404},
      {"malformed JSON", "POST", "/api/greet", auth, "[\"a\",", 400},
      {"empty body", "POST", "/api/greet", auth, "", 400},
      {"object instead of array", "POST", "/api/greet", auth, R"({"0":"a"})", 400},
      {"string instead of array", "POST", "/api/greet", auth, R"("a")", 400},
      {"invalid UTF-8", "POST", "/api/greet", auth, "[\"\xff\xfe\"]", 400},
      {"truncated UTF-8", "POST", "/api/greet", auth, "[\"\xe3\x82\"]", 400},
      {"lone surrogate", "POST", "/api/greet", auth, R"(["\ud800"])", 400},
      {"number beyond any double", "POST", "/api/greet", auth, R"(["a",1e400])", 400},
      {"number beyond a whole number", "POST", "/api/greet", auth, R"(["a",-1e30])", 400},
      {"argument of the wrong type", "POST", "/api/greet", auth, R"([42])", 400},
      {"NUL inside a text", "POST", "/api/greet", auth, R"(["new\u0000.exe"])", 400},
      {"nesting too deep", "POST", "/api/echo", auth,
       std::string(1000000, '[') + std::string(1000000, ']'), 400},
      {"compressed body", "POST", "/api/greet",
       {{"Authorization", "Bearer " + token_}, {"Content-Encoding", "gzip"}}, "[]", 415},
  };
  // clang-format on
  // Calls that reach the bridge say why in the protocol's kinds; the
  // transport's own refusals carry no kind.
  const std::map<int, std::string> kinds = {{404, "unknown_method"}, {400, "bad_arguments"}};
  // Each case must fail with its status and carry an error text if it was a POST. No answer may
  // contain the token, and none may have a header that opens the server to other origins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = send(c.method, c.path, c.headers, c.body);
    EXPECT_EQ(reply.status, c.status);
    if (c.method == "POST") {
      const json body = json::parse(reply.body);
      EXPECT_TRUE(body["error"].is_string()) << reply.body;
      auto kind = kinds.find(c.status);
      // 401 and 415 are not in `kinds`: for them the body must have no "kind", which value() turns
      // into "".
      EXPECT_EQ(body.value("kind", ""), kind == kinds.end() ? "" : kind->second) << reply.body;
    }
    EXPECT_EQ(reply.body.find(token_), std::string::npos);
    for (const auto& [key, value] : reply.headers)
      EXPECT_NE(key.rfind("Access-Control-", 0), 0u) << key;  // no CORS, ever
  }
  EXPECT_EQ(call("greet", "[]").status, 200);
}

TEST_F(LoopbackAccess, RefusesForeignHostsAndKeepsServing) {
  const std::string port_text = std::to_string(port());
  const std::string hosts[] = {
      "evil.example:" + port_text,
      "127.0.0.1:1",
      "localhost:1",
      "127.0.0.1",
      "127.0.0.1:" + port_text + ".evil.example",
      "",
  };
  for (const std::string& h : hosts) {
    SCOPED_TRACE("Host: " + h);
    httplib::Headers api = bearer();
    // httplib adds a Host header of its own just when the request has none, so this one is what
    // the server sees.
    api.emplace("Host", h);
    EXPECT_EQ(send("POST", "/api/greet", api, "[]").status, 403);
    EXPECT_EQ(send("GET", "/?token=" + token_, {{"Host", h}}).status, 403);
    EXPECT_EQ(send("GET", "/events?token=" + token_, {{"Host", h}}).status, 403);
  }
  for (const std::string& h :
       {"127.0.0.1:" + port_text, "localhost:" + port_text, "LOCALHOST:" + port_text}) {
    // The host name is compared without regard to case, but the port has to be the server's own.
    SCOPED_TRACE("Host: " + h);
    httplib::Headers api = bearer();
    api.emplace("Host", h);
    EXPECT_EQ(send("POST", "/api/quick", api, "[]").status, 200);
  }
}

TEST_F(LoopbackAccess, OversizedBodyIsRefusedAndTheServerKeepsServing) {
  // The quotes and brackets add 4 bytes to a text that already has the full permitted length, so
  // the body is just above the limit.
  const std::string huge = "[\"" + std::string(LoopbackServer::MAX_PAYLOAD, 'x') + "\"]";
  // Under Wine this upload stalls half way: the client is still in its send
  // of the rest while the server's wait for more of the body runs out, and
  // the client sees the connection end. On Linux it takes about a second.
  if (testing::under_wine())
    GTEST_SKIP() << "Wine: a 64 MiB upload over loopback stalls until the server gives up";
  httplib::Client client("127.0.0.1", port());
  // httplib reads the refused body to its end, so the answer arrives whole.
  auto res = client.Post("/api/greet", bearer(), huge, "application/json");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 413);
  EXPECT_EQ(call("greet", "[]").status, 200);
}

TEST_F(LoopbackAccess, SecondServerCannotTakeTheSamePort) {
  LoopbackServer second(bridge_, page_file(), ctx_, nullptr);
  // `or_any` is false here, so a taken port makes start() give up and log it. Were the port shared
  // after all, some of the calls below would reach the second server, whose token is another one,
  // and would fail.
  EXPECT_EQ(second.start(port()), "");
  const std::string log = testing::read_bytes(ctx_.data_file("zelmo_app.log"));
  EXPECT_NE(log.find("[serve]"), std::string::npos);
  // The log file must not reveal the token of the running server.
  EXPECT_EQ(log.find(token_), std::string::npos);
  // Every connection still reaches the first server.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(call("quick", "[]").status, 200);
}

TEST_F(LoopbackAccess, SecondServerAskedForATakenPortMayTakeAnother) {
  LoopbackServer second(bridge_, page_file(), ctx_, nullptr);
  // With `or_any` the taken port is logged and any free one is bound instead.
  const std::string url = second.start(port(), true);
  ASSERT_FALSE(url.empty());
  EXPECT_NE(second.port(), port());
  EXPECT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(second.port()) + "/?token=", 0), 0u);
  EXPECT_EQ(call("quick", "[]").status, 200);
}

TEST_F(LoopbackAccess, BrowserWithoutTheTokenGetsANoteWhereToGo) {
  const std::string wrong = std::string(token_.size(), '0');
  // The first element is spelled out as a std::string because all elements of a braced list in a
  // range-for must have the same type, and the second is a std::string already.
  for (const std::string& path : {std::string("/"), "/?token=" + wrong}) {
    SCOPED_TRACE(path);
    const Reply reply = send("GET", path, {});
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(reply.body.find("このアドレスでは開けません"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("起動したときに表示されたアドレス"), std::string::npos);
    EXPECT_EQ(reply.body.find(token_), std::string::npos);
  }
  // What the page itself reads stays JSON.
  for (const std::string& path : {std::string("/events"), "/events?token=" + wrong}) {
    SCOPED_TRACE(path);
    const Reply reply = send("GET", path, {});
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(json::parse(reply.body)["error"], "認証されていません");
  }
}

TEST_F(LoopbackEvents, ClientReceivesScriptsInOrder) {
  EventReader reader(port(), "/events?token=" + token_);
  EXPECT_EQ(reader.wait_status(), 200);
  EXPECT_EQ(reader.content_type(), "text/event-stream");
  ASSERT_TRUE(server_.wait_loaded(HANG_GUARD.count()));

  std::vector<json> calls;
  for (int i = 0; i < 200; ++i) calls.push_back(json::array({i, "項目"}));
  // A line break in an argument must not split or end the event.
  calls.push_back(json::array({"first\nsecond\r\n"}));
  std::vector<std::string> sent;
  for (const json& args : calls) {
    // The expected text comes from page_call(), which call_page() uses too, so what is tested here
    // is the transport and the framing, not how a call is written.
    sent.push_back(page_call("show", args));
    EXPECT_TRUE(server_.call_page("show", args));
  }
  EXPECT_EQ(reader.wait_for(sent.size()), sent);
}

TEST_F(LoopbackEvents, EveryConnectedClientReceivesEachScript) {
  EventReader one(port(), "/events?token=" + token_);
  EventReader two(port(), "/events?token=" + token_);
  ASSERT_EQ(one.wait_status(), 200);
  ASSERT_EQ(two.wait_status(), 200);
  // Both are subscribed once the handler ran; their status line proves that.
  ASSERT_TRUE(server_.call_page("a", json::array()));
  ASSERT_TRUE(server_.call_page("b", json::array()));
  const std::vector<std::string> expected = {"a()", "b()"};
  EXPECT_EQ(one.wait_for(2), expected);
  EXPECT_EQ(two.wait_for(2), expected);
}

TEST_F(LoopbackEvents, ScriptsEvaluatedBeforeAClientArriveWhenItConnects) {
  // No page is connected, so this waits its 0.2 seconds and fails; the calls below are accepted
  // all the same because the server queues them.
  EXPECT_FALSE(server_.wait_loaded(0.2));
  EXPECT_TRUE(server_.call_page("early", json::array({1})));
  EXPECT_TRUE(server_.call_page("early", json::array({2})));

  EventReader reader(port(), "/events?token=" + token_);
  ASSERT_TRUE(server_.wait_loaded(HANG_GUARD.count()));
  EXPECT_TRUE(server_.call_page("late", json::array()));
  const std::vector<std::string> expected = {"early(1)", "early(2)", "late()"};
  EXPECT_EQ(reader.wait_for(3), expected);
}

TEST_F(LoopbackEvents, ScriptsAfterAReloadReachTheNewPage) {
  {
    // The block ends this reader and closes its socket, as a reload does with the old page.
    EventReader before(port(), "/events?token=" + token_);
    ASSERT_TRUE(server_.wait_loaded(HANG_GUARD.count()));
    ASSERT_TRUE(server_.call_page("before", json::array()));
    // Waiting for the event shows that the old page took it, so the new page must not receive it
    // again: the expected list starts with between(0).
    ASSERT_EQ(before.wait_for(1), std::vector<std::string>{"before()"});
  }
  // The server may or may not have noticed the old page leave by now.
  std::vector<std::string> sent;
  for (int i = 0; i < 5; ++i) {
    sent.push_back("between(" + std::to_string(i) + ")");
    EXPECT_TRUE(server_.call_page("between", json::array({i})));
  }
  EventReader after(port(), "/events?token=" + token_);
  sent.push_back("after()");
  EXPECT_TRUE(server_.call_page("after", json::array()));
  EXPECT_EQ(after.wait_for(sent.size()), sent);
}

TEST_F(LoopbackEvents, QueueForAbsentClientIsBounded) {
  // The short calls make sure that the number of scripts is the bound that is reached: 10000 texts
  // like "s(9999)" come to about 70 KB, far below MAX_QUEUED_BYTES.
  for (size_t i = 0; i < LoopbackServer::MAX_QUEUED_SCRIPTS; ++i)
    ASSERT_TRUE(server_.call_page("s", json::array({i})));
  // The newest call is turned away and nothing older is dropped for it, which is why the reader
  // below still gets s(0) first.
  EXPECT_FALSE(server_.call_page("over", json::array()));

  EventReader reader(port(), "/events?token=" + token_);
  const auto got = reader.wait_for(LoopbackServer::MAX_QUEUED_SCRIPTS);
  ASSERT_EQ(got.size(), LoopbackServer::MAX_QUEUED_SCRIPTS);
  EXPECT_EQ(got.front(), "s(0)");
  EXPECT_EQ(got.back(), "s(" + std::to_string(LoopbackServer::MAX_QUEUED_SCRIPTS - 1) + ")");
}

// An event stream whose page stops reading after the first piece, until the
// object goes away.
class StuckReader {
 public:
  StuckReader(int port, const std::string& path) : client_("127.0.0.1", port) {
    // A small receive window, so that the connection's buffers absorb little.
    // Both systems take the size through a byte pointer.
    client_.set_socket_options([this](socket_t sock) {
      const int size = 4096;
      if (setsockopt(sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size),
                     sizeof(size)) != 0)
        window_refused_ = true;
    });
    thread_ = std::thread([this, path] {
      // Blocks inside the callback on the first piece of the body, so httplib reads no further
      // from the socket. Returning false afterwards makes it abandon the response.
      client_.Get(path, httplib::Headers{}, [this](const char*, size_t) {
        resume_.wait();
        return false;
      });
    });
  }
  ~StuckReader() {
    // Has to come before the join, which would otherwise last until the guard in the callback's
    // wait runs out.
    resume_.set();
    thread_.join();
  }
  // Whether the system refused the small window (known once connected).
  bool window_refused() const { return window_refused_; }

 private:
  httplib::Client client_;
  Signal resume_;
  // Set on the client's thread while it connects, read by the test.
  std::atomic<bool> window_refused_{false};
  std::thread thread_;
};

TEST_F(LoopbackEvents, PageThatStopsReadingDoesNotHoldUpOthers) {
  StuckReader stuck(port(), "/events?token=" + token_);
  EventReader reader(port(), "/events?token=" + token_);
  ASSERT_EQ(reader.wait_status(), 200);

  // Twice as many scripts as the queue holds, and more bytes than the stuck
  // connection's buffers absorb, so its backlog must be given up. The
  // reading page keeps close behind, well within the queue.
  const std::string filler(1024, 'x');
  // 20000 events of over 1 KB are more than 20 MB, still below MAX_QUEUED_BYTES, so the stuck page
  // is given up for the number of its waiting scripts.
  const size_t count = 2 * LoopbackServer::MAX_QUEUED_SCRIPTS;
  for (size_t i = 0; i < count; ++i) {
    ASSERT_TRUE(server_.call_page("f", json::array({filler, i}))) << i;
    // Lets the reading page catch up at i = 0, 500, 1000 and so on. It is then never more than
    // about 500 events behind, while a stream is ended at 10000.
    if (i % 500 == 0) {
      ASSERT_EQ(reader.wait_for_count(i + 1), i + 1);
    }
  }
  EXPECT_EQ(reader.wait_for_count(count), count);
  // Checks the premise of the test: with a larger window the system's buffers could take in more
  // of the backlog.
  EXPECT_FALSE(stuck.window_refused());
}

TEST_F(LoopbackEvents, StopEndsOpenStreams) {
  EventReader reader(port(), "/events?token=" + token_);
  ASSERT_TRUE(server_.wait_loaded(HANG_GUARD.count()));
  server_.stop();
  EXPECT_TRUE(reader.wait_ended());
  // A timeout of 0 answers at once; after stop() no page counts as connected any more.
  EXPECT_FALSE(server_.wait_loaded(0));
}

TEST_F(LoopbackPage, ServesThePageFileAtTheAnnouncedAddress) {
  // Fixes the form of the address: the numeric host, the port as the first group, and a token of
  // 32 lowercase hexadecimal digits.
  const std::regex shape(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(url_, m, shape)) << url_;
  EXPECT_EQ(std::stoi(m[1]), port());

  Reply reply = send("GET", "/?token=" + token_, {});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, PAGE);
  EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");

  // Read afresh: an edited page shows on reload.
  testing::write_bytes(page_file(), "<p>新しい</p>");
  EXPECT_EQ(send("GET", "/?token=" + token_, {}).body, "<p>新しい</p>");
}

TEST_F(LoopbackPage, EachServerHasItsOwnToken) {
  LoopbackServer other(bridge_, page_file(), ctx_, nullptr);
  const std::string other_url = other.start(0);
  ASSERT_FALSE(other_url.empty());
  const std::string other_token = other_url.substr(other_url.find("token=") + 6);
  EXPECT_NE(other_token, token_);
  // A valid token of another server in the same process is refused like any wrong one.
  EXPECT_EQ(send("GET", "/?token=" + other_token, {}).status, 401);
}

// Records what the window's thread is asked to do.
class RecordingUiThread : public UiThread {
 public:
  // Runs the function at once on the caller's thread, so the test can look at its effect as soon
  // as post() has returned.
  bool post(std::function<void()> fn) override {
    fn();
    return true;
  }
  std::optional<std::vector<std::string>> save_dialog(const std::string& folder,
                                                      const std::string& file_name,
                                                      const std::vector<FileFilter>&) override {
    return std::vector<std::string>{folder + "/" + file_name};
  }
  std::optional<std::vector<std::string>> open_dialog(bool multiple,
                                                      const std::vector<FileFilter>&) override {
    return std::vector<std::string>{multiple ? "many" : "one"};
  }
  std::optional<std::string> folder_dialog(const std::string& initial) override {
    return initial + "/chosen";
  }
};

TEST(LoopbackWindow, WindowOperationsGoToTheUiThreadWhenThereIsOne) {
  TempDir temp;
  AppContext ctx(temp.path());
  Bridge bridge;
  RecordingUiThread ui;
  // Neither server is started: post() and bring_front() work without a bound port, and destroying
  // a server that never ran is allowed. `ui` is declared earlier because the server keeps a bare
  // pointer to it.
  LoopbackServer with_ui(bridge, temp / "page.html", ctx, &ui);
  LoopbackServer headless(bridge, temp / "page.html", ctx, nullptr);

  bool ran = false;
  EXPECT_TRUE(with_ui.post([&] { ran = true; }));
  EXPECT_TRUE(ran);

  ran = false;
  // Without a UiThread the function is refused and not run on the calling thread instead.
  EXPECT_FALSE(headless.post([&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(headless.bring_front(), "");
}

}  // namespace
}  // namespace zelmo
