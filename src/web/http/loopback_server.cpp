#include "web/http/loopback_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <random>

#include "common/app_context.h"
#include "common/file_io.h"
#include "common/json.h"
#include "web/bridge.h"
#include "web/ui_thread.h"

namespace zelmo {

namespace {

using httplib::Request;
using httplib::Response;
using HandlerResponse = httplib::Server::HandlerResponse;

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
// Exactly this value: httplib compresses any other text/* type, and a
// compressed stream holds events back until the compressor's buffer fills.
constexpr const char* kEventType = "text/event-stream";

// An idle event stream gets a comment this often, so that proxies, the
// browser and the server itself notice a dead connection.
constexpr std::chrono::seconds kKeepAliveEvery{15};
// How long an idle keep-alive connection is held. httplib notices stop() on
// such a connection only when this runs out, so it bounds how long stop()
// takes; the browser reconnects for nothing on loopback.
constexpr time_t kIdleConnectionSeconds = 1;
// Most connections served at once; more wait for a free thread.
constexpr size_t kMaxConnectionThreads = 512;
// An idle connection thread ends after this.
constexpr std::chrono::seconds kIdleThreadRetires{30};

// 128 bits from the system's cryptographic source, as 32 hex digits.
std::string make_token() {
  std::unique_ptr<std::random_device> source;
  try {
    source = std::make_unique<std::random_device>("/dev/urandom");
  } catch (const std::exception&) {
    source = std::make_unique<std::random_device>();  // the platform's own secure source
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    uint32_t bits = (*source)();
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) token.push_back(kHex[bits & 0xf]);
  }
  return token;
}

// Connection threads created on demand. A handler waits for its bridge call
// to finish, so with a fixed pool enough slow calls (or open event streams)
// would stop the server from answering anything else.
class GrowingPool final : public httplib::TaskQueue {
 public:
  explicit GrowingPool(size_t max_threads) : max_threads_(max_threads) {}
  ~GrowingPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::vector<std::thread> finished;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(fn));
      finished.swap(retired_);
      // Idle threads that have not woken yet are already promised to
      // earlier jobs, hence the comparison with every waiting job.
      if (idle_ >= jobs_.size() || workers_.size() >= max_threads_) {
        cv_.notify_one();
      } else {
        std::thread worker([this] { work(); });
        workers_.emplace(worker.get_id(), std::move(worker));
      }
    }
    for (std::thread& t : finished) t.join();
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      shutting_down_ = true;
    }
    cv_.notify_all();
    for (;;) {
      std::vector<std::thread> threads;
      {
        std::lock_guard lock(mutex_);
        for (auto& [id, t] : workers_) threads.push_back(std::move(t));
        workers_.clear();
        for (std::thread& t : retired_) threads.push_back(std::move(t));
        retired_.clear();
      }
      if (threads.empty()) return;
      for (std::thread& t : threads) t.join();
    }
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      const bool woken =
          cv_.wait_for(lock, kIdleThreadRetires, [&] { return shutting_down_ || !jobs_.empty(); });
      --idle_;
      if (!jobs_.empty()) {
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
        continue;
      }
      if (shutting_down_) return;  // shutdown() joins this thread
      if (!woken) {
        // Hand our own handle to whoever joins next; we end right after.
        auto self = workers_.find(std::this_thread::get_id());
        retired_.push_back(std::move(self->second));
        workers_.erase(self);
        return;
      }
    }
  }

  const size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::map<std::thread::id, std::thread> workers_;
  std::vector<std::thread> retired_;
  size_t idle_ = 0;
  bool shutting_down_ = false;
};

void send_json(Response& res, int status, const json& body) {
  res.status = status;
  // Replace, not throw: a file name in an answer may be any bytes.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
}

void send_error(Response& res, int status, const std::string& text) {
  json body = json::object();
  body["error"] = text;
  send_json(res, status, body);
}

// A refusal decided before the body was read: the unread body would be taken
// for the next request on this connection, so the client must not reuse it.
HandlerResponse refuse(const Request& req, Response& res, int status, const std::string& text) {
  send_error(res, status, text);
  if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
    res.set_header("Connection", "close");
  return HandlerResponse::Handled;
}

// Whether no array or object in `text` is nested deeper than `limit`.
// Brackets inside strings do not count; malformed text may be misjudged,
// which is harmless because the parser refuses it afterwards.
bool nesting_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// One script as one event. A line break would end the data line early, so
// each line of the script gets its own data line; the browser joins them
// back with "\n".
std::string frame_event(const std::string& script) {
  std::string frame = "data: ";
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ++i;
      frame += "\ndata: ";
    } else {
      frame.push_back(c);
    }
  }
  frame += "\n\n";
  return frame;
}

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

struct LoopbackServer::PendingCall {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<CallOutcome> outcome;
  bool abandoned = false;  // the server is stopping; nobody will send the answer
};

LoopbackServer::LoopbackServer(const Bridge& bridge, std::filesystem::path page_file,
                               const AppContext& ctx, UiThread* ui)
    : bridge_(bridge), page_file_(std::move(page_file)), ctx_(ctx), ui_(ui), token_(make_token()) {}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::start(int port) {
  if (started_) return "";
  started_ = true;

  server_ = std::make_unique<httplib::Server>();
  httplib::Server& svr = *server_;
  svr.new_task_queue = [] { return new GrowingPool(kMaxConnectionThreads); };
  // httplib's default also sets SO_REUSEPORT, which would let a second
  // instance bind the same port and receive half of our connections.
  svr.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
  });
  svr.set_tcp_nodelay(true);
  svr.set_payload_max_length(kMaxPayload);
  svr.set_keep_alive_timeout(kIdleConnectionSeconds);
  svr.set_keep_alive_max_count(100000);
  // A private page: nothing is cached, nothing is sniffed, and the token in
  // the address never leaves in a Referer header.
  svr.set_default_headers({{"Cache-Control", "no-store"},
                           {"X-Content-Type-Options", "nosniff"},
                           {"Referrer-Policy", "no-referrer"}});

  svr.set_pre_routing_handler([this](const Request& req, Response& res) {
    // A page on another site may resolve its own name to 127.0.0.1; its
    // requests carry that name, ours carry the address we printed.
    if (!host_allowed(req)) return refuse(req, res, 403, "許可されていないホストです");
    // httplib would inflate a compressed body without any size limit.
    if (req.has_header("Content-Encoding") &&
        lowercase(req.get_header_value("Content-Encoding")) != "identity")
      return refuse(req, res, 415, "圧縮された本文は受け付けません");
    // The token is checked here, before a body is read for anyone.
    if (req.path == "/" || req.path == "/events") {
      if (!token_matches(req.get_param_value("token")))
        return refuse(req, res, 401, "認証されていません");
    } else if (req.path.rfind("/api/", 0) == 0) {
      const std::string auth = req.get_header_value("Authorization");
      constexpr std::string_view kBearer = "Bearer ";
      if (auth.compare(0, kBearer.size(), kBearer) != 0 ||
          !token_matches(std::string_view(auth).substr(kBearer.size())))
        return refuse(req, res, 401, "認証されていません");
    }
    return HandlerResponse::Unhandled;
  });
  svr.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    send_error(res, 500, "サーバーの内部エラー");
  });

  svr.Get("/", [this](const Request&, Response& res) { serve_page(res); });
  svr.Get("/events", [this](const Request&, Response& res) { serve_events(res); });
  svr.Post(R"(/api/([^/]+))", [this](const Request& req, Response& res) { serve_call(req, res); });

  const int bound = port == 0 ? svr.bind_to_any_port("127.0.0.1")
                              : (svr.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    ctx_.log("[serve] 127.0.0.1:" + std::to_string(port) + " で待ち受けられません");
    server_.reset();
    return "";
  }
  port_ = bound;
  serve_thread_ = std::thread([&svr] { svr.listen_after_bind(); });
  // httplib's stop() does nothing until the loop runs, so a stop() right
  // after start() would otherwise leave the loop running forever.
  while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void LoopbackServer::stop() {
  {
    std::lock_guard lock(events_mutex_);
    stopping_ = true;
  }
  events_cv_.notify_all();
  {
    std::lock_guard lock(calls_mutex_);
    calls_closed_ = true;
    for (const auto& call : calls_) {
      std::lock_guard call_lock(call->mutex);
      call->abandoned = true;
      call->cv.notify_all();
    }
  }
  if (server_) server_->stop();
  if (serve_thread_.joinable()) serve_thread_.join();
}

bool LoopbackServer::host_allowed(const Request& req) const {
  const std::string host = lowercase(req.get_header_value("Host"));
  const size_t colon = host.rfind(':');
  if (colon == std::string::npos ||
      host.compare(colon + 1, std::string::npos, std::to_string(port_)) != 0)
    return false;
  const std::string_view name = std::string_view(host).substr(0, colon);
  return name == "127.0.0.1" || name == "localhost";
}

bool LoopbackServer::token_matches(std::string_view candidate) const {
  // The length is no secret; the content is compared without an early exit.
  if (candidate.size() != token_.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < token_.size(); ++i)
    diff |= static_cast<unsigned char>(candidate[i] ^ token_[i]);
  return diff == 0;
}

void LoopbackServer::serve_page(Response& res) const {
  // Read afresh each time, so that a reload shows an edited page.
  std::optional<std::string> page;
  try {
    page = read_file(page_file_);
  } catch (const FileError& e) {
    ctx_.log(std::string("[serve] ページを読めません: ") + e.what());
    send_error(res, 500, "ページを読めません");
    return;
  }
  if (!page) {
    ctx_.log("[serve] ページがありません: " + path_to_utf8(page_file_));
    send_error(res, 500, "ページがありません");
    return;
  }
  res.status = 200;
  res.set_content(*page, kHtmlType);
}

void LoopbackServer::serve_call(const Request& req, Response& res) {
  const std::string name = req.matches[1];
  if (name.empty() || name[0] == '_' || !bridge_.has(name)) {
    send_error(res, 404, "そのような操作はありません: " + name);
    return;
  }
  if (!nesting_within(req.body, kMaxArgumentDepth)) {
    send_error(res, 400, "引数の入れ子が深すぎます");
    return;
  }
  json args;
  try {
    args = json::parse(req.body);  // also refuses text that is not UTF-8
  } catch (const json::exception& e) {  // a number beyond any double (1e400) too
    send_error(res, 400, std::string("引数が JSON ではありません: ") + e.what());
    return;
  }
  if (!args.is_array()) {
    send_error(res, 400, "引数は JSON の配列でなければなりません");
    return;
  }

  auto call = std::make_shared<PendingCall>();
  {
    std::lock_guard lock(calls_mutex_);
    if (calls_closed_) {
      send_error(res, 503, "終了しています");
      return;
    }
    calls_.insert(call);
  }
  try {
    // The callback holds the call, never the server: a call may outlive it.
    bridge_.call_async(name, std::move(args), [call](CallOutcome outcome) {
      std::lock_guard lock(call->mutex);
      call->outcome = std::move(outcome);
      call->cv.notify_all();
    });
  } catch (const std::exception& e) {  // no thread could be started
    std::lock_guard lock(call->mutex);
    call->outcome = CallOutcome{CallOutcome::Kind::failed, {}, e.what()};
  }
  std::optional<CallOutcome> outcome;
  {
    std::unique_lock lock(call->mutex);
    call->cv.wait(lock, [&] { return call->outcome.has_value() || call->abandoned; });
    outcome = std::move(call->outcome);
  }
  {
    std::lock_guard lock(calls_mutex_);
    calls_.erase(call);
  }

  if (!outcome) {
    send_error(res, 503, "終了しています");
  } else if (outcome->kind == CallOutcome::Kind::ok) {
    send_json(res, 200, outcome->value);
  } else if (outcome->kind == CallOutcome::Kind::unknown) {
    send_error(res, 404, outcome->error);
  } else if (outcome->kind == CallOutcome::Kind::bad_arguments) {
    send_error(res, 400, outcome->error);
  } else {
    send_error(res, 500, outcome->error);
  }
}

void LoopbackServer::serve_events(Response& res) {
  auto sub = std::make_shared<Subscriber>();
  {
    std::lock_guard lock(events_mutex_);
    if (stopping_) {
      send_error(res, 503, "終了しています");
      return;
    }
    // A page that reloads connects before the server notices that the old
    // one is gone, so it starts where the slowest stream is: what the old
    // page never got reaches the new one. For a second page this means a
    // few scripts from just before it connected.
    sub->next = oldest_cursor();
    subscribers_.push_back(sub);
  }
  events_cv_.notify_all();  // wait_loaded()

  res.status = 200;
  res.set_chunked_content_provider(
      kEventType,
      [this, sub](size_t, httplib::DataSink& sink) {
        std::string batch;
        size_t taken = 0;
        {
          std::unique_lock lock(events_mutex_);
          const bool ready = events_cv_.wait_for(lock, kKeepAliveEvery, [&] {
            return stopping_ || sub->stalled || sub->next < log_base_ + log_.size();
          });
          if (stopping_ || sub->stalled) return false;
          if (ready) {
            for (size_t i = sub->next - log_base_; i < log_.size(); ++i) batch += log_[i];
            taken = log_.size() - (sub->next - log_base_);
          } else {
            batch = ": keep-alive\n\n";
          }
        }
        // Written outside the lock: a slow reader must not hold up eval().
        // The log keeps these frames until our cursor moves past them.
        // httplib checks that the peer is still there before writing, so
        // frames are counted as sent only when a live connection took them.
        if (!sink.write(batch.data(), batch.size())) return false;
        if (taken == 0) return true;
        std::lock_guard lock(events_mutex_);
        sub->next += taken;
        trim_log(oldest_cursor());
        return true;
      },
      // Runs when httplib is done with the response, however it ended.
      [this, sub](bool) { unsubscribe(sub); });
}

uint64_t LoopbackServer::oldest_cursor() const {
  if (subscribers_.empty()) return log_base_;
  uint64_t oldest = UINT64_MAX;
  for (const auto& sub : subscribers_) oldest = std::min(oldest, sub->next);
  return oldest;
}

void LoopbackServer::trim_log(uint64_t keep_from) {
  while (log_base_ < keep_from && !log_.empty()) {
    log_bytes_ -= log_.front().size();
    log_.pop_front();
    ++log_base_;
  }
}

void LoopbackServer::unsubscribe(const std::shared_ptr<Subscriber>& sub) {
  std::lock_guard lock(events_mutex_);
  subscribers_.remove(sub);
  // When the last page goes, what it had not written waits for the next.
  trim_log(subscribers_.empty() ? std::max(sub->next, log_base_) : oldest_cursor());
}

bool LoopbackServer::eval(const std::string& script) {
  std::string frame = frame_event(script);
  const auto fits = [&] {
    return log_.size() < kMaxQueuedScripts && log_bytes_ + frame.size() <= kMaxQueuedBytes;
  };
  {
    std::lock_guard lock(events_mutex_);
    if (stopping_) return false;
    if (!fits() && !subscribers_.empty()) {
      // The streams holding the oldest frames stopped reading: end them
      // rather than hold memory for them without bound.
      const uint64_t oldest = oldest_cursor();
      for (auto it = subscribers_.begin(); it != subscribers_.end();) {
        if ((*it)->next == oldest) {
          (*it)->stalled = true;
          it = subscribers_.erase(it);
        } else {
          ++it;
        }
      }
      // With no page left, the frames wait for the next one instead.
      if (!subscribers_.empty()) trim_log(oldest_cursor());
      events_cv_.notify_all();
    }
    // Refusing the newest keeps what a page finally gets a prefix of what
    // was sent, never a sequence with holes.
    if (!fits()) return false;
    log_bytes_ += frame.size();
    log_.push_back(std::move(frame));
  }
  events_cv_.notify_all();
  return true;
}

bool LoopbackServer::wait_loaded(double seconds) {
  std::unique_lock lock(events_mutex_);
  // Clamped: a deadline past the clock's range would overflow.
  const auto limit = std::chrono::duration<double>(seconds > 0 ? std::min(seconds, 1e8) : 0);
  return events_cv_.wait_for(lock, limit, [&] { return stopping_ || !subscribers_.empty(); }) &&
         !subscribers_.empty();
}

bool LoopbackServer::on_drop(std::function<void(std::vector<std::string>)>) {
  // A browser hands dropped files to its page without their paths, so
  // nothing dropped there ever reaches the program.
  return false;
}

bool LoopbackServer::post(std::function<void()> fn) { return ui_ && ui_->post(std::move(fn)); }

std::string LoopbackServer::begin_drag(const std::vector<std::string>&, std::function<void()>) {
  // The page lives in a browser's window, which a drag cannot start from.
  return "ブラウザーで表示中のため、ドラッグするウィンドウがありません";
}

std::optional<std::vector<std::string>> LoopbackServer::save_dialog(
    const std::string& folder, const std::string& file_name,
    const std::vector<FileFilter>& filters) {
  if (!ui_) return std::nullopt;
  return ui_->save_dialog(folder, file_name, filters);
}

std::optional<std::vector<std::string>> LoopbackServer::open_dialog(
    bool multiple, const std::vector<FileFilter>& filters) {
  if (!ui_) return std::nullopt;
  return ui_->open_dialog(multiple, filters);
}

std::optional<std::string> LoopbackServer::folder_dialog(const std::string& initial) {
  if (!ui_) return std::nullopt;
  return ui_->folder_dialog(initial);
}

std::string LoopbackServer::bring_front() {
  // A browser tab cannot be raised from outside the browser.
  return "";
}

}  // namespace zelmo
