// A real HTTP server on 127.0.0.1 for tests of what the program posts: it
// answers every POST with a chosen status and body (after an optional pause)
// and keeps each request it received. Test-only; the server runs on a thread
// of its own, the test reads the requests from its own thread.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelmo::testing {

class HttpEndpoint {
 public:
  struct Request {
    std::string target;  // as the request line names it (absolute through a proxy)
    std::string content_type;
    std::string user_agent;
    std::string body;
  };

  HttpEndpoint(int status, std::string body, std::chrono::milliseconds pause = {})
      : HttpEndpoint(std::make_unique<httplib::Server>(), status, std::move(body), pause) {}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  // HTTPS with the certificate and key in these PEM files.
  HttpEndpoint(const std::string& cert_file, const std::string& key_file, int status,
               std::string body)
      : HttpEndpoint(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str()),
                     status, std::move(body), {}) {}
#endif

  ~HttpEndpoint() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    woken_.notify_all();
    server_->stop();
    thread_.join();
  }
  HttpEndpoint(const HttpEndpoint&) = delete;
  HttpEndpoint& operator=(const HttpEndpoint&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/hook", const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }

 private:
  HttpEndpoint(std::unique_ptr<httplib::Server> server, int status, std::string body,
               std::chrono::milliseconds pause)
      : status_(status), body_(std::move(body)), pause_(pause), server_(std::move(server)) {
    server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back({req.target, req.get_header_value("Content-Type"),
                             req.get_header_value("User-Agent"), req.body});
      }
      if (pause_.count() > 0) {
        // Ended early when the endpoint goes, so a test never waits it out.
        std::unique_lock<std::mutex> hold(lock_);
        woken_.wait_for(hold, pause_, [this] { return stopping_; });
      }
      res.status = status_;
      res.set_content(body_, "text/plain; charset=utf-8");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_->is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  int status_;
  std::string body_;
  std::chrono::milliseconds pause_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex lock_;
  std::condition_variable woken_;
  bool stopping_ = false;
  std::vector<Request> requests_;
};

}  // namespace zelmo::testing
