/*
 * Reads a call out of the text the page posts and builds the script line that answers it. Parsing
 * stops at the first failed check, with refuse() supplying both the reason and the empty result,
 * so a returned call has a usable id, a non-empty method and an array of args.
 */
#include "web/gtk/page_message.h"

namespace zelmo {

namespace {

std::optional<PageCall> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

// The -1 keeps the output on one line, and replace substitutes invalid UTF-8 where dump() would
// otherwise throw.
std::string ascii_json(const json& value) {
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

}  // namespace

std::optional<PageCall> parse_page_call(std::string_view text, std::string* why) {
  // The final false turns a parse error into a discarded value instead of an exception.
  json message = json::parse(text.begin(), text.end(), nullptr, false);
  if (message.is_discarded()) return refuse(why, "not JSON");
  if (!message.is_object()) return refuse(why, "not an object");

  auto id = message.find("id");
  // Fractions and other types would not compare equal once they travel back
  // through a number printer, so the page's promise could never be found.
  if (id == message.end() || !(id->is_number_integer() || id->is_string()))
    return refuse(why, "no usable id");

  auto method = message.find("method");
  if (method == message.end() || !method->is_string() ||
      method->get_ref<const std::string&>().empty())
    return refuse(why, "no method name");

  PageCall call;
  call.id = *id;
  call.method = method->get<std::string>();
  auto args = message.find("args");
  if (args == message.end() || args->is_null()) {
    call.args = json::array();
  } else if (args->is_array()) {
    call.args = std::move(*args);
  } else {
    return refuse(why, "args is not an array");
  }
  return call;
}

std::string settle_line(const json& id, const CallOutcome& outcome) {
  std::string line = "zelmo._settle(" + ascii_json(id);
  if (outcome.kind == CallOutcome::Kind::ok) {
    line += ",true," + ascii_json(outcome.value);
  } else {
    // Wrapping the text in json quotes and escapes it, so a quote or newline in an error cannot
    // end the script string early.
    line += ",false," + ascii_json(json(outcome.error));
  }
  line += ")";
  return line;
}

}  // namespace zelmo
