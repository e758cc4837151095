// The loopback server's bridge route: POST /api/NAME with a JSON array of
// positional arguments. Reads the body within the size limit, runs the call
// through the bridge on a thread of its own and answers with the call's
// record (web/protocol.h); a request that cannot be read is a transport
// fault (400, 413, or 503 while stopping).
// Handlers run on the server's connection threads and block until their
// call ends; close() may come from any thread and releases every handler
// still waiting.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace zelmo {

class Bridge;

class ApiRoute {
 public:
  // Bodies larger than `max_payload` and arguments nested deeper than
  // `max_depth` are refused. `bridge` must outlive the route.
  ApiRoute(const Bridge& bridge, size_t max_payload, int max_depth);
  ApiRoute(const ApiRoute&) = delete;
  ApiRoute& operator=(const ApiRoute&) = delete;

  // Answers the call of the method named in req.matches[1].
  void receive(const httplib::Request& req, httplib::Response& res,
               const httplib::ContentReader& read);

  // Answers every waiting handler with 503 and refuses new calls. Calls
  // still running in the bridge finish on their own; their answers are
  // dropped.
  void close();

 private:
  struct PendingCall;

  void serve(const std::string& name, const std::string& body, httplib::Response& res);

  const Bridge& bridge_;
  const size_t max_payload_;
  const int max_depth_;

  std::mutex mutex_;
  std::set<std::shared_ptr<PendingCall>> calls_;  // handlers waiting for an answer
  bool closed_ = false;
};

}  // namespace zelmo
