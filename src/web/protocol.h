// The bridge protocol, the same over both transports: what a call looks like
// when the desktop page posts it, the record that answers it (a value, or an
// error with one of a few fixed kinds), how the loopback server states that
// record in HTTP, and the one line of script that calls a function of the
// page. Pure string work; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {

// The name of a failed call's kind as the page sees it: "unknown_method",
// "bad_arguments" or "failed". Empty for a call that answered.
std::string_view kind_name(CallOutcome::Kind kind);

// A call the page posted in the desktop window: {id, method, args}.
struct PageCall {
  json id;  // an integer or a string, echoed back as given
  std::string method;
  json args;  // always an array
};

// The call in `text`, or nothing when the message is not one; `why` then
// receives a short reason for the log (never the message itself, which may
// be large or private).
std::optional<PageCall> parse_page_call(std::string_view text, std::string* why = nullptr);

// The answer record: {"id":ID,"ok":true,"value":VALUE} or
// {"id":ID,"ok":false,"error":{"kind":KIND,"text":TEXT}}.
json answer_record(const json& id, const CallOutcome& outcome);

// zelmo._settle(RECORD), the line the desktop window evaluates to answer a
// call; pure ASCII (see page_call).
std::string settle_line(const json& id, const CallOutcome& outcome);

// The loopback server's answer to a call: 200 with the value; otherwise the
// kind's status (404 unknown_method, 400 bad_arguments, 500 failed) with
// {"error": TEXT, "kind": KIND}.
struct HttpAnswer {
  int status = 200;
  json body;
};
HttpAnswer http_answer(const CallOutcome& outcome);

// A call that ends before reaching a method, with the given kind and text.
CallOutcome refused_call(CallOutcome::Kind kind, std::string text);

// One line of script calling a page function: name(arg, ...), the arguments
// as JSON with every non-ASCII character written as a \u escape and invalid
// UTF-8 replaced, so the line survives any transport unchanged.
std::string page_call(std::string_view function, const json& args);

}  // namespace zelmo
