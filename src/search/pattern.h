// The compiled search pattern: one PCRE2 expression (UTF, Unicode properties,
// caseless unless case matters, JIT-compiled) for literal text or a regular
// expression, and the matching of one line into UTF-16 column pairs. Built
// once per search on the searching thread; matching is safe from several
// threads at once (each call has its own match data).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// At most this many matches of one line are reported.
inline constexpr std::size_t MAX_COLS = 50;

// [start, end) of one match, in UTF-16 code units of the whole line.
using GrepCols = std::vector<std::array<std::int64_t, 2>>;

// A regular expression that does not compile; what() is the engine's own
// description of the fault.
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GrepPattern {
 public:
  // `pattern` is UTF-8 and not empty (the caller refuses an empty one).
  // Literal text is escaped so every character stands for itself. Throws
  // PatternError.
  GrepPattern(std::string_view pattern, bool regex, bool match_case);
  ~GrepPattern();
  GrepPattern(const GrepPattern&) = delete;
  GrepPattern& operator=(const GrepPattern&) = delete;

  // All non-empty, non-overlapping matches of one line (valid UTF-8 without
  // a line break) from left to right, the first MAX_COLS of them, as UTF-16
  // offsets. Empty when the line does not match.
  GrepCols match_line(std::string_view line) const;

  // Where in `text` (valid UTF-8, lines ending in LF, CR LF or a lone CR;
  // `from` at a line's start) the first line that
  // can match begins at or after `from`; std::string_view::npos when no line
  // from there can match. Lets a reader skip whole stretches of lines
  // without matching them one by one; the line found must still be checked
  // with match_line.
  std::size_t next_candidate_line(std::string_view text, std::size_t from) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The UTF-16 offset of the code-point offset `chars` into the UTF-8 `line`:
// `chars` plus the number of characters above U+FFFF among the first `chars`.
std::int64_t u16(std::string_view line, std::int64_t chars);

}  // namespace zelmo
