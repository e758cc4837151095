// The loopback window: serves the page to a browser on 127.0.0.1, answers its bridge
// calls over HTTP and pushes scripts to it as server-sent events. The entry point owns
// it and starts/stops it from one thread; WebWindow operations may come from any thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "web/http/connection_limits.h"
#include "web/http/request_guard.h"
#include "web/web_window.h"

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace zelmo {

class AppContext;
class Bridge;
class GuardedServer;
class UiThread;

class LoopbackServer : public WebWindow {
 public:
  // Scripts kept for a page that is not connected (yet) or has not read
  // them yet; past either bound the slowest stream is ended, or eval()
  // answers false when no page is connected.
  static constexpr size_t kMaxQueuedScripts = 10000;
  static constexpr size_t kMaxQueuedBytes = 64u << 20;
  // Largest request body by default (ConnectionLimits); a larger one is
  // refused and no more of it is kept.
  static constexpr size_t kMaxPayload = ConnectionLimits{}.max_payload;
  // Deepest nesting of the arguments; deeper ones are refused, because
  // copying or destroying them recurses once per level.
  static constexpr int kMaxArgumentDepth = 512;

  LoopbackServer(const Bridge& bridge, std::filesystem::path page_file, const AppContext& ctx,
                 UiThread* ui, const ConnectionLimits& limits = {});
  ~LoopbackServer() override;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port) and serves on a background
  // thread. Answers the page's address with its token, or "" when the port
  // cannot be bound (logged). Called once.
  std::string start(int port);
  // Ends every connection and waits for the serving thread. Calls still
  // running in the bridge finish on their own; their answers are dropped.
  void stop();

  // The bound port (0 before start).
  int port() const { return port_; }

  bool eval(const std::string& script) override;
  bool wait_loaded(double seconds) override;
  bool on_drop(std::function<void(std::vector<std::string>)> handler) override;
  bool post(std::function<void()> fn) override;
  std::string begin_drag(const std::vector<std::string>& paths,
                         std::function<void()> on_end) override;
  std::optional<std::vector<std::string>> save_dialog(
      const std::string& folder, const std::string& file_name,
      const std::vector<FileFilter>& filters) override;
  std::optional<std::vector<std::string>> open_dialog(
      bool multiple, const std::vector<FileFilter>& filters) override;
  std::optional<std::string> folder_dialog(const std::string& initial) override;
  std::string bring_front() override;

 private:
  // One connected page's stream: the number of the next frame to write.
  struct Subscriber {
    uint64_t next = 0;
    bool stalled = false;  // fell too far behind; its stream is ended
  };
  struct PendingCall;

  void serve_page(httplib::Response& res) const;
  // Reads the body of a call within the size limit, then serves the call.
  void receive_call(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& read);
  void serve_call(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void serve_events(httplib::Response& res);
  void unsubscribe(const std::shared_ptr<Subscriber>& sub);
  void trim_log(uint64_t keep_from);  // with events_mutex_ held
  uint64_t oldest_cursor() const;     // with events_mutex_ held

  const Bridge& bridge_;
  const std::filesystem::path page_file_;
  const AppContext& ctx_;
  UiThread* const ui_;
  const ConnectionLimits limits_;
  RequestGuard guard_;
  int port_ = 0;

  std::unique_ptr<GuardedServer> server_;
  std::thread serve_thread_;
  bool started_ = false;

  std::mutex events_mutex_;
  std::condition_variable events_cv_;  // new frames, a subscriber came or went, stopping
  std::list<std::shared_ptr<Subscriber>> subscribers_;
  // Framed scripts from number log_base_ on that some stream has not written
  // yet, or that wait for the next page when none is connected.
  std::deque<std::string> log_;
  uint64_t log_base_ = 0;
  size_t log_bytes_ = 0;
  bool stopping_ = false;

  std::mutex calls_mutex_;
  std::set<std::shared_ptr<PendingCall>> calls_;  // handlers waiting for an answer
  bool calls_closed_ = false;
};

}  // namespace zelmo
