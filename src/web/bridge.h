// The bridge dispatcher: a table from method name to a function taking the
// JSON array of positional arguments. Each call runs on a new detached
// thread; its answer settles the page's promise, an uncaught failure rejects
// it with the failure's text. Names beginning with "_" are never offered, and
// a call of an unknown name is refused without harm.
// Registration happens once at start-up on the main thread; calls come from
// any thread afterwards (the table is not changed while calls run).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace zelmo {

// Arguments a method cannot take: the wrong type, a number beyond the range
// of a whole number, a NUL character inside a text. Thrown by the arg_*
// readers below; the call then ends as `bad_arguments` instead of `failed`.
class BadArguments : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The outcome of one call: a value, or a failure of one kind with its text.
// web/protocol.h states it to the page.
struct CallOutcome {
  enum class Kind {
    ok,
    unknown_method,  // no method of that name (or one never offered)
    bad_arguments,   // wrong count or type, or a request that is no JSON
    failed,          // the method raised
  };
  Kind kind = Kind::ok;
  json value;         // the answer when ok
  std::string error;  // the failure's text when not ok
};

class Bridge {
 public:
  using Method = std::function<json(const json& args)>;

  // Adds a method. Names beginning with "_" and a name already taken are
  // refused (std::invalid_argument): both are start-up faults.
  void add(const std::string& name, Method method);

  bool has(std::string_view name) const;
  std::vector<std::string> names() const;

  // Runs the method on the calling thread and catches every failure.
  CallOutcome call(std::string_view name, const json& args) const;

  // Runs the call on a new detached thread; `done` receives the outcome there.
  // An unknown name is answered at once on the calling thread.
  void call_async(const std::string& name, json args, std::function<void(CallOutcome)> done) const;

 private:
  std::map<std::string, Method, std::less<>> methods_;
};

// Positional argument `i` of `args`, or `fallback` when the page left it out
// (missing or null). A value of the wrong type throws BadArguments; so does a
// text holding a NUL character (no path or name may hold one, and the system
// would cut it there) and a number that is no whole number of 64 bits.
std::string arg_string(const json& args, size_t i, const std::string& fallback = "");
long long arg_int(const json& args, size_t i, long long fallback = 0);
bool arg_bool(const json& args, size_t i, bool fallback = false);
std::vector<std::string> arg_strings(const json& args, size_t i);
// The raw value (null when left out).
json arg_json(const json& args, size_t i);

}  // namespace zelmo
