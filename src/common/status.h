// The outcome of an operation that can fail: ok, or the kind of failure with
// the text the user reads. A plain value that domain functions return and the
// bridge methods turn into the page's answers. Any thread.
#pragma once

#include <string>
#include <utility>

namespace zelmo {

struct Status {
  enum class Kind {
    ok,
    invalid,    // the request itself cannot be worked on (nothing named, a bad name)
    timed_out,  // no answer within the time limit
    busy,       // an earlier attempt at the same thing still hangs
    failed,     // the system refused; the text says why
  };
  Kind kind = Kind::ok;
  std::string text;

  bool ok() const { return kind == Kind::ok; }
  static Status failure(Kind kind, std::string text) { return {kind, std::move(text)}; }
};

}  // namespace zelmo
