// The loopback window: serves the page to a browser on 127.0.0.1, answers its bridge
// calls over HTTP and pushes scripts to it as server-sent events. The entry point owns
// it and starts/stops it from one thread; WebWindow operations may come from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "web/http/api_route.h"
#include "web/http/connection_limits.h"
#include "web/http/event_log.h"
#include "web/http/request_guard.h"
#include "web/web_window.h"

namespace httplib {
struct Response;
}  // namespace httplib

namespace zelmo {

class AppContext;
class Bridge;
class GuardedServer;
class UiThread;

class LoopbackServer : public WebWindow {
 public:
  // Calls kept for a page that is not connected (yet) or has not read them
  // yet; past either bound the slowest stream is ended, or call_page()
  // answers false when no page is connected.
  static constexpr size_t MAX_QUEUED_SCRIPTS = 10000;
  static constexpr size_t MAX_QUEUED_BYTES = 64u << 20;
  // Largest request body by default (ConnectionLimits); a larger one is
  // refused and no more of it is kept.
  static constexpr size_t MAX_PAYLOAD = ConnectionLimits{}.max_payload;
  // Deepest nesting of the arguments; deeper ones are refused, because
  // copying or destroying them recurses once per level.
  static constexpr int MAX_ARGUMENT_DEPTH = 512;

  LoopbackServer(const Bridge& bridge, std::filesystem::path page_file, const AppContext& ctx,
                 UiThread* ui, const ConnectionLimits& limits = {});
  ~LoopbackServer() override;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port; with `or_any`, any free port
  // when `port` is taken) and serves on a background thread. Answers the
  // page's address with its token, or "" when no port can be bound (logged).
  // Called once.
  std::string start(int port, bool or_any = false);
  // Ends every connection and waits for the serving thread. Calls still
  // running in the bridge finish on their own; their answers are dropped.
  void stop();

  // The bound port (0 before start).
  int port() const { return port_; }

  bool call_page(const std::string& name, const json& args) override;
  bool wait_loaded(double seconds) override;
  bool on_drop(std::function<void(std::vector<std::string>)> handler) override;
  bool post(std::function<void()> fn) override;
  std::string begin_drag(const std::vector<std::string>& paths,
                         std::function<void()> on_end) override;
  std::string bring_front() override;
  // The browser's window has a title bar of its own, out of our reach.
  std::string paint_title(const TitlePaint&) override { return ""; }

 private:
  void serve_page(httplib::Response& res) const;
  void serve_events(httplib::Response& res);

  const std::filesystem::path page_file_;
  const AppContext& ctx_;
  UiThread* const ui_;
  const ConnectionLimits limits_;
  RequestGuard guard_;
  ApiRoute api_;
  EventLog events_{MAX_QUEUED_SCRIPTS, MAX_QUEUED_BYTES};
  int port_ = 0;

  std::unique_ptr<GuardedServer> server_;
  std::thread serve_thread_;
  bool started_ = false;
};

}  // namespace zelmo
