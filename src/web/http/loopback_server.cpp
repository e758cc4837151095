#include "web/http/loopback_server.h"

#include <httplib.h>

#include <chrono>
#include <exception>
#include <optional>

#include "common/app_context.h"
#include "common/file_io.h"
#include "common/json.h"
#include "web/http/growing_pool.h"
#include "web/http/guarded_server.h"
#include "web/http/json_reply.h"
#include "web/http/socket_io.h"
#include "web/http/token_page.h"
#include "web/protocol.h"
#include "web/ui_thread.h"

namespace zelmo {

namespace {

using httplib::Request;
using httplib::Response;
using HandlerResponse = httplib::Server::HandlerResponse;

constexpr const char* HTML_TYPE = "text/html; charset=utf-8";
// Exactly this value: httplib compresses any other text/* type, and a
// compressed stream holds events back until the compressor's buffer fills.
constexpr const char* EVENT_TYPE = "text/event-stream";

// An idle event stream gets a comment this often, so that proxies, the
// browser and the server itself notice a dead connection.
constexpr std::chrono::seconds KEEP_ALIVE_EVERY{15};
// Most connections served at once; more wait for a free thread. Those
// without the token are far fewer (ConnectionLimits), so they never take
// all of them.
constexpr size_t MAX_CONNECTION_THREADS = 512;
// Connections the system keeps waiting for their accept.
constexpr int LISTEN_BACKLOG = 1024;
// An idle connection thread ends after this.
constexpr std::chrono::seconds IDLE_THREAD_RETIRES{30};

// A refusal decided before the body was read: the unread body would be taken
// for the next request on this connection, so the connection ends with the
// answer.
HandlerResponse refuse(const Request& req, Response& res, int status, const std::string& text) {
  if (status == 401 && wants_token_page(req.method, req.path)) {
    // Someone opened the bare address in a browser: a page that says where
    // the right one is reads better there than a line of JSON.
    res.status = status;
    res.set_content(std::string(TOKEN_PAGE), HTML_TYPE);
  } else {
    send_error(res, status, text);
  }
  if (RequestGuard::carries_body(req)) res.set_header("Connection", "close");
  return HandlerResponse::Handled;
}

}  // namespace

LoopbackServer::LoopbackServer(const Bridge& bridge, std::filesystem::path page_file,
                               const AppContext& ctx, UiThread* ui, const ConnectionLimits& limits)
    : page_file_(std::move(page_file)),
      ctx_(ctx),
      ui_(ui),
      limits_(limits),
      api_(bridge, limits.max_payload, MAX_ARGUMENT_DEPTH) {}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::start(int port, bool or_any) {
  if (started_) return "";
  started_ = true;

  server_ = std::make_unique<GuardedServer>(
      limits_, [this](const Request& req) { return guard_.authenticated(req); });
  GuardedServer& svr = *server_;
  svr.new_task_queue = [] { return new GrowingPool(MAX_CONNECTION_THREADS, IDLE_THREAD_RETIRES); };
  // httplib's default also sets SO_REUSEPORT, which would let a second
  // instance bind the same port and receive half of our connections.
  svr.set_socket_options(
      [](socket_t sock) { socket_io::claim_address(static_cast<socket_io::Handle>(sock)); });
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
  svr.set_exception_handler([](const Request&, Response& res, const std::exception_ptr&) {
    send_error(res, 500, "サーバーの内部エラー");
  });

  svr.Get("/", [this](const Request&, Response& res) { serve_page(res); });
  svr.Get("/events", [this](const Request&, Response& res) { serve_events(res); });
  svr.Post(R"(/api/([^/]+))",
           [this](const Request& req, Response& res, const httplib::ContentReader& read) {
             api_.receive(req, res, read);
           });

  int bound = -1;
  if (port != 0) {
    if (svr.bind_to_port("127.0.0.1", port))
      bound = port;
    else
      ctx_.log("[serve] 127.0.0.1:" + std::to_string(port) + " で待ち受けられません");
  }
  if (bound <= 0 && (port == 0 || or_any)) {
    bound = svr.bind_to_any_port("127.0.0.1");
    if (bound <= 0) ctx_.log("[serve] 127.0.0.1 で待ち受けられる番号がありません");
  }
  if (bound <= 0) {
    server_.reset();
    return "";
  }
  port_ = bound;
  guard_.set_port(bound);
  if (!svr.widen_backlog(LISTEN_BACKLOG)) ctx_.log("[serve] 接続を待たせる列を広げられません");
  serve_thread_ = std::thread([&svr] { svr.listen_after_bind(); });
  // httplib's stop() does nothing until the loop runs, so a stop() right
  // after start() would otherwise leave the loop running forever.
  while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + guard_.token();
}

void LoopbackServer::stop() {
  events_.close();
  api_.close();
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
  res.set_content(*page, HTML_TYPE);
}

void LoopbackServer::serve_events(Response& res) {
  EventLog::ReaderRef reader = events_.join();
  if (!reader) {
    send_error(res, 503, "終了しています");
    return;
  }
  res.status = 200;
  res.set_chunked_content_provider(
      EVENT_TYPE,
      [this, reader](size_t, httplib::DataSink& sink) {
        EventLog::Batch batch = events_.next(reader, KEEP_ALIVE_EVERY);
        if (batch.state == EventLog::Batch::State::ended) return false;
        if (batch.state == EventLog::Batch::State::idle) batch.text = ": keep-alive\n\n";
        // The log keeps these events until the reader moves past them.
        // httplib checks that the peer is still there before writing, so
        // events count as sent only when a live connection took them.
        if (!sink.write(batch.text.data(), batch.text.size())) return false;
        events_.advance(reader, batch.count);
        return true;
      },
      // Runs when httplib is done with the response, however it ended.
      [this, reader](bool) { events_.leave(reader); });
}

bool LoopbackServer::call_page(const std::string& name, const json& args) {
  return events_.append(frame_event(page_call(name, args)));
}

bool LoopbackServer::wait_loaded(double seconds) { return events_.wait_for_reader(seconds); }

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

std::string LoopbackServer::bring_front() {
  // A browser tab cannot be raised from outside the browser.
  return "";
}

}  // namespace zelmo
