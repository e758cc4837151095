// How the loopback server writes a JSON answer, and the {"error": text} body
// of one that ends without a value. Used on the server's connection threads;
// no state of its own.
#pragma once

#include <string>

#include "common/json.h"

namespace httplib {
struct Response;
}  // namespace httplib

namespace zelmo {

void send_json(httplib::Response& res, int status, const json& body);
void send_error(httplib::Response& res, int status, const std::string& text);

}  // namespace zelmo
