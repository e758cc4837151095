#include "web/http/loopback_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>

#include "common/app_context.h"
#include "common/file_io.h"
#include "common/json.h"
#include "web/bridge.h"
#include "web/http/growing_pool.h"
#include "web/http/guarded_server.h"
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
// Most connections served at once; more wait for a free thread. Those
// without the token are far fewer (ConnectionLimits), so they never take
// all of them.
constexpr size_t kMaxConnectionThreads = 512;
// Connections the system keeps waiting for their accept.
constexpr int kListenBacklog = 1024;
// An idle connection thread ends after this.
constexpr std::chrono::seconds kIdleThreadRetires{30};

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
// for the next request on this connection, so the connection ends with the
// answer.
HandlerResponse refuse(const Request& req, Response& res, int status, const std::string& text) {
  send_error(res, status, text);
  if (RequestGuard::carries_body(req)) res.set_header("Connection", "close");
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

}  // namespace

struct LoopbackServer::PendingCall {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<CallOutcome> outcome;
  bool abandoned = false;  // the server is stopping; nobody will send the answer
};

LoopbackServer::LoopbackServer(const Bridge& bridge, std::filesystem::path page_file,
                               const AppContext& ctx, UiThread* ui, const ConnectionLimits& limits)
    : bridge_(bridge), page_file_(std::move(page_file)), ctx_(ctx), ui_(ui), limits_(limits) {}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::start(int port) {
  if (started_) return "";
  started_ = true;

  server_ = std::make_unique<GuardedServer>(
      limits_, [this](const Request& req) { return guard_.authenticated(req); });
  GuardedServer& svr = *server_;
  svr.new_task_queue = [] { return new GrowingPool(kMaxConnectionThreads, kIdleThreadRetires); };
  // httplib's default also sets SO_REUSEPORT, which would let a second
  // instance bind the same port and receive half of our connections.
  svr.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
  });
  svr.set_tcp_nodelay(true);
  svr.set_payload_max_length(limits_.max_payload);
  // Only announced to the client: the connection's own loop holds it.
  svr.set_keep_alive_timeout(
      static_cast<time_t>(std::chrono::ceil<std::chrono::seconds>(limits_.idle_time).count()));
  svr.set_keep_alive_max_count(100000);
  // A private page: nothing is cached, nothing is sniffed, and the token in
  // the address never leaves in a Referer header.
  svr.set_default_headers({{"Cache-Control", "no-store"},
                           {"X-Content-Type-Options", "nosniff"},
                           {"Referrer-Policy", "no-referrer"}});

  svr.set_pre_routing_handler([this](const Request& req, Response& res) {
    if (auto refusal = guard_.refusal(req)) return refuse(req, res, refusal->status, refusal->text);
    return HandlerResponse::Unhandled;
  });
  svr.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    send_error(res, 500, "サーバーの内部エラー");
  });

  svr.Get("/", [this](const Request&, Response& res) { serve_page(res); });
  svr.Get("/events", [this](const Request&, Response& res) { serve_events(res); });
  svr.Post(R"(/api/([^/]+))",
           [this](const Request& req, Response& res, const httplib::ContentReader& read) {
             receive_call(req, res, read);
           });

  const int bound = port == 0 ? svr.bind_to_any_port("127.0.0.1")
                              : (svr.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    ctx_.log("[serve] 127.0.0.1:" + std::to_string(port) + " で待ち受けられません");
    server_.reset();
    return "";
  }
  port_ = bound;
  guard_.set_port(bound);
  if (!svr.widen_backlog(kListenBacklog)) ctx_.log("[serve] 接続を待たせる列を広げられません");
  serve_thread_ = std::thread([&svr] { svr.listen_after_bind(); });
  // httplib's stop() does nothing until the loop runs, so a stop() right
  // after start() would otherwise leave the loop running forever.
  while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + guard_.token();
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
  if (server_) server_->shut_down();
  if (serve_thread_.joinable()) serve_thread_.join();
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

void LoopbackServer::receive_call(const Request& req, Response& res,
                                  const httplib::ContentReader& read) {
  std::string body;
  bool too_large = false;
  const bool whole = read([&](const char* data, size_t size) {
    if (size > limits_.max_payload - body.size()) {
      too_large = true;
      return false;  // nothing more is read: the sender may go on for ever
    }
    body.append(data, size);
    return true;
  });
  if (!whole) {
    // httplib itself refuses an oversized body of declared length (413).
    if (too_large || res.status == 413)
      send_error(res, 413, "本文が大きすぎます");
    else
      send_error(res, 400, "本文を読めません");
    // What is left of the body must not be taken for the next request.
    res.set_header("Connection", "close");
    return;
  }
  serve_call(req, body, res);
}

void LoopbackServer::serve_call(const Request& req, const std::string& body, Response& res) {
  const std::string name = req.matches[1];
  if (name.empty() || name[0] == '_' || !bridge_.has(name)) {
    send_error(res, 404, "そのような操作はありません: " + name);
    return;
  }
  if (!nesting_within(body, kMaxArgumentDepth)) {
    send_error(res, 400, "引数の入れ子が深すぎます");
    return;
  }
  json args;
  try {
    args = json::parse(body);  // also refuses text that is not UTF-8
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
