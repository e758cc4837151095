#include "web/http/api_route.h"

#include <httplib.h>

#include <condition_variable>
#include <exception>
#include <optional>
#include <string_view>

#include "common/json.h"
#include "web/bridge.h"
#include "web/http/json_reply.h"
#include "web/protocol.h"

namespace zelmo {

namespace {

constexpr char STOPPING[] = "終了しています";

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

void send_outcome(httplib::Response& res, const CallOutcome& outcome) {
  const HttpAnswer answer = http_answer(outcome);
  send_json(res, answer.status, answer.body);
}

}  // namespace

// A handler waiting for its call. The wait has no time limit of its own
// (methods keep their own limits), but must end at once when the server
// stops, which common/deadline.h's waits cannot be asked to do.
struct ApiRoute::PendingCall {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<CallOutcome> outcome;
  bool abandoned = false;  // the server is stopping; nobody will send the answer
};

ApiRoute::ApiRoute(const Bridge& bridge, size_t max_payload, int max_depth)
    : bridge_(bridge), max_payload_(max_payload), max_depth_(max_depth) {}

void ApiRoute::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (const auto& call : calls_) {
    std::lock_guard call_lock(call->mutex);
    call->abandoned = true;
    call->cv.notify_all();
  }
}

void ApiRoute::receive(const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& read) {
  std::string body;
  bool too_large = false;
  const bool whole = read([&](const char* data, size_t size) {
    if (size > max_payload_ - body.size()) {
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
  serve(req.matches[1], body, res);
}

void ApiRoute::serve(const std::string& name, const std::string& body, httplib::Response& res) {
  if (name.empty() || name[0] == '_' || !bridge_.has(name)) {
    send_outcome(res, refused_call(CallOutcome::Kind::unknown_method,
                                   "そのような操作はありません: " + name));
    return;
  }
  if (!nesting_within(body, max_depth_)) {
    send_outcome(res, refused_call(CallOutcome::Kind::bad_arguments, "引数の入れ子が深すぎます"));
    return;
  }
  json args;
  try {
    args = json::parse(body);           // also refuses text that is not UTF-8
  } catch (const json::exception& e) {  // a number beyond any double (1e400) too
    send_outcome(res, refused_call(CallOutcome::Kind::bad_arguments,
                                   std::string("引数が JSON ではありません: ") + e.what()));
    return;
  }
  if (!args.is_array()) {
    send_outcome(res, refused_call(CallOutcome::Kind::bad_arguments,
                                   "引数は JSON の配列でなければなりません"));
    return;
  }

  auto call = std::make_shared<PendingCall>();
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      send_error(res, 503, STOPPING);
      return;
    }
    calls_.insert(call);
  }
  try {
    // The callback holds the call, never the route: a call may outlive it.
    bridge_.call_async(name, std::move(args), [call](CallOutcome outcome) {
      std::lock_guard lock(call->mutex);
      call->outcome = std::move(outcome);
      call->cv.notify_all();
    });
  } catch (const std::exception& e) {  // no thread could be started
    std::lock_guard lock(call->mutex);
    call->outcome = refused_call(CallOutcome::Kind::failed, e.what());
  }
  std::optional<CallOutcome> outcome;
  {
    std::unique_lock lock(call->mutex);
    call->cv.wait(lock, [&] { return call->outcome.has_value() || call->abandoned; });
    outcome = std::move(call->outcome);
  }
  {
    std::lock_guard lock(mutex_);
    calls_.erase(call);
  }
  if (!outcome)
    send_error(res, 503, STOPPING);
  else
    send_outcome(res, *outcome);
}

}  // namespace zelmo
