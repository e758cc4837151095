#include "web/http/json_reply.h"

#include <httplib.h>

namespace zelmo {

namespace {
constexpr const char* JSON_TYPE = "application/json; charset=utf-8";
}  // namespace

void send_json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // Replace, not throw: a file name in an answer may be any bytes.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), JSON_TYPE);
}

void send_error(httplib::Response& res, int status, const std::string& text) {
  json body = json::object();
  body["error"] = text;
  send_json(res, status, body);
}

}  // namespace zelmo
