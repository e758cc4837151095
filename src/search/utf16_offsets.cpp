// UTF-16 offsets of code-point offsets: the page measures lines in UTF-16
// code units, the search in code points.
#include <cstdint>
#include <string_view>

#include "search/pattern.h"

namespace zelmo {

std::int64_t u16(std::string_view line, std::int64_t chars) {
  std::int64_t seen = 0;
  std::int64_t astral = 0;
  for (std::size_t i = 0; i < line.size() && seen < chars; ++seen) {
    const auto lead = static_cast<unsigned char>(line[i]);
    // Valid UTF-8 is assumed: the lead byte gives the sequence's length.
    std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (len == 4) ++astral;
    i += len;
  }
  return chars + astral;
}

}  // namespace zelmo
