// The desktop bridge's wire format: the call the page posts ({id, method,
// args} as JSON text), read defensively, and the single line of script that
// settles the page's promise. Pure string work; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {

struct PageCall {
  json id;  // an integer or a string, echoed back as given
  std::string method;
  json args;  // always an array
};

// The call in `text`, or nothing when the message is not one; `why` then
// receives a short reason for the log (never the message itself, which may
// be large or private).
std::optional<PageCall> parse_page_call(std::string_view text, std::string* why = nullptr);

// zelmo._settle(ID,true,VALUE) or zelmo._settle(ID,false,"error text"), pure
// ASCII: every non-ASCII character is a \u escape and invalid UTF-8 is
// replaced, so the line survives any transport unchanged.
std::string settle_line(const json& id, const CallOutcome& outcome);

}  // namespace zelmo
