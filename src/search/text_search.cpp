// Searching one decoded text: the pattern points at candidate lines, so the
// stretches between them are only counted for line numbers, never matched.
#include "search/text_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zelmo {
namespace {

inline std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// High bit set in each byte of `w` that equals `c`, and only there.
inline std::uint64_t bytes_equal(std::uint64_t w, unsigned char c) {
  const std::uint64_t t = w ^ (0x0101010101010101ULL * c);
  return ~(((t & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | t | 0x7F7F7F7F7F7F7F7FULL);
}

// Line ends in text[begin, end): LF, CR LF and lone CR each count once. This
// runs over every byte between candidate lines, so eight bytes at a time.
std::int64_t count_breaks(std::string_view text, std::size_t begin, std::size_t end, bool has_cr) {
  const char* p = text.data();
  std::int64_t n = 0;
  std::size_t i = begin;
  if (!has_cr) {
    for (; i + 8 <= end; i += 8) n += std::popcount(bytes_equal(load8(p + i), '\n'));
    return n + std::count(p + i, p + end, '\n');
  }
  // Every LF and every CR counts, but a CR right before an LF does not.
  for (; i + 9 <= text.size() && i + 8 <= end; i += 8) {
    const std::uint64_t cr = bytes_equal(load8(p + i), '\r');
    n += std::popcount(bytes_equal(load8(p + i), '\n')) + std::popcount(cr) -
         std::popcount(cr & bytes_equal(load8(p + i + 1), '\n'));
  }
  for (; i < end; ++i) {
    const bool lone_cr = p[i] == '\r' && (i + 1 >= text.size() || p[i + 1] != '\n');
    if (p[i] == '\n' || lone_cr) ++n;
  }
  return n;
}

// Where the line starting at `begin` ends (its first CR or LF, or the end).
std::size_t line_end(std::string_view text, std::size_t begin, bool has_cr) {
  const char* p = text.data();
  const std::size_t n = text.size() - begin;
  const void* lf = std::memchr(p + begin, '\n', n);
  std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : text.size();
  if (has_cr) {
    const void* cr = std::memchr(p + begin, '\r', end - begin);
    if (cr) end = static_cast<std::size_t>(static_cast<const char*>(cr) - p);
  }
  return end;
}

}  // namespace

bool grep_text(std::string_view text, const GrepPattern& pattern, const LineHit& on_line) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const bool has_cr = std::memchr(text.data(), '\r', text.size()) != nullptr;
  std::int64_t line_no = 1;
  std::size_t pos = 0;  // start of line `line_no`
  while (pos < text.size()) {
    const std::size_t start = pattern.next_candidate_line(text, pos);
    if (start == std::string_view::npos) break;
    line_no += count_breaks(text, pos, start, has_cr);
    const std::size_t end = line_end(text, start, has_cr);
    const std::string_view line = text.substr(start, end - start);
    GrepCols cols = pattern.match_line(line);
    if (!cols.empty() && !on_line(line_no, line, std::move(cols))) return false;
    if (end >= text.size()) break;
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    ++line_no;
  }
  return true;
}

}  // namespace zelmo
