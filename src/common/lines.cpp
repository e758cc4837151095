/*
 * Cuts text into lines and joins them again with one line end throughout; split lines no longer
 * hold theirs, so uses_crlf needs the unsplit text.
 */
#include "common/lines.h"

namespace zelmo {

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      // Steps over the LF of a CR LF, or "a\r\nb" would gain an empty middle line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool uses_crlf(std::string_view text) { return text.find("\r\n") != std::string_view::npos; }

std::string join_lines(const std::vector<std::string>& lines, std::string_view eol) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += eol;
  }
  return out;
}

}  // namespace zelmo
