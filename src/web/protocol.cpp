/*
 * Turns text posted by the page into a checked call, and a call's outcome into either a script
 * line or an HTTP status with a JSON body. The id that parse_page_call accepts is what
 * answer_record puts back beside the outcome, and settle_line wraps that record in script.
 * http_answer states the same outcome without an id, and both take the error's name from
 * kind_name. No state is kept between calls.
 */
#include "web/protocol.h"

namespace zelmo {

namespace {

std::optional<PageCall> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

// The -1 keeps the output on one line, and the replace handler writes U+FFFD where the default one
// would throw on invalid UTF-8.
std::string ascii_json(const json& value) {
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

}  // namespace

std::string_view kind_name(CallOutcome::Kind kind) {
  switch (kind) {
    case CallOutcome::Kind::ok:
      return "";
    case CallOutcome::Kind::unknown_method:
      return "unknown_method";
    case CallOutcome::Kind::bad_arguments:
      return "bad_arguments";
    case CallOutcome::Kind::failed:
      break;
  }
  // Standing after the switch, this also answers for a value outside the enum.
  return "failed";
}

std::optional<PageCall> parse_page_call(std::string_view text, std::string* why) {
  // The false turns off exceptions: empty, cut short or wrongly encoded text comes back as a
  // discarded value instead.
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
    // Moving is fine because `message` is local and its args are not read again; the id and method
    // were copied out before.
    call.args = std::move(*args);
  } else {
    return refuse(why, "args is not an array");
  }
  return call;
}

json answer_record(const json& id, const CallOutcome& outcome) {
  json record = json::object();
  record["id"] = id;
  if (outcome.kind == CallOutcome::Kind::ok) {
    record["ok"] = true;
    record["value"] = outcome.value;
  } else {
    record["ok"] = false;
    // A braced list whose entries are all pairs starting with a string becomes a JSON object, not
    // an array.
    record["error"] = {{"kind", kind_name(outcome.kind)}, {"text", outcome.error}};
  }
  return record;
}

std::string settle_line(const json& id, const CallOutcome& outcome) {
  return "zelmo._settle(" + ascii_json(answer_record(id, outcome)) + ")";
}

HttpAnswer http_answer(const CallOutcome& outcome) {
  if (outcome.kind == CallOutcome::Kind::ok) return {200, outcome.value};
  HttpAnswer answer;
  switch (outcome.kind) {
    case CallOutcome::Kind::unknown_method:
      answer.status = 404;
      break;
    case CallOutcome::Kind::bad_arguments:
      answer.status = 400;
      break;
    // Only `failed` is expected here, since `ok` has already returned.
    default:
      answer.status = 500;
      break;
  }
  answer.body = {{"error", outcome.error}, {"kind", kind_name(outcome.kind)}};
  return answer;
}

CallOutcome refused_call(CallOutcome::Kind kind, std::string text) {
  CallOutcome out;
  out.kind = kind;
  out.error = std::move(text);
  return out;
}

std::string page_call(std::string_view function, const json& args) {
  std::string out(function);
  out.push_back('(');
  for (size_t i = 0; i < args.size(); ++i) {
    // The comma goes before each argument but the first: ["a",true] gives ("a",true), and an empty
    // array gives ().
    if (i) out.push_back(',');
    out += ascii_json(args[i]);
  }
  out.push_back(')');
  return out;
}

}  // namespace zelmo
