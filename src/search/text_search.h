// Searches the decoded text of one file: drops one leading U+FEFF, treats CR
// LF and a lone CR as line ends, and reports each matching line with its
// number and column pairs, in line order. Runs on the searching thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "search/pattern.h"

namespace zelmo {

// `on_line` gets the line number (from 1), the whole line (UTF-8, no line
// end) and its matches; it answers false to stop at once (the hit limit).
using LineHit = std::function<bool(std::int64_t line, std::string_view text, GrepCols cols)>;

// Answers false when `on_line` stopped the search.
bool grep_text(std::string_view text, const GrepPattern& pattern, const LineHit& on_line);

}  // namespace zelmo
