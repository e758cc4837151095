#include "shell/menu_names.h"

#include <vector>

#include "common/text.h"

namespace zelmo {
namespace {

void erase_all(std::string& s, std::string_view what) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
    s.erase(at, what.size());
}

std::string norm_level(std::string_view level) {
  std::string s(level);
  erase_all(s, "&");
  s = trim(s);
  // A trailing mark "(X)" with one letter, digit or underscore of any script.
  std::u32string u = to_utf32(s);
  if (u.size() >= 3 && u[u.size() - 3] == U'(' && u.back() == U')' &&
      (u[u.size() - 2] == U'_' || is_alnum_code_point(u[u.size() - 2]))) {
    u.resize(u.size() - 3);
    s = from_utf32(u);
  }
  erase_all(s, "...");
  erase_all(s, "\u2026");
  return to_lower(trim(s));
}

// Whole-text wildcard match over bytes: a literal UTF-8 character can only
// match at a character boundary, so byte steps never split one.
bool wildcard(std::string_view text, std::string_view pattern) {
  size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string norm(std::string_view text) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t gt = text.find('>', start);
    out += norm_level(
        text.substr(start, gt == std::string_view::npos ? std::string_view::npos : gt - start));
    if (gt == std::string_view::npos) break;
    out += '>';
    start = gt + 1;
  }
  return out;
}

bool match(std::string_view item_path, std::string_view want) {
  const std::string entry = norm(item_path);
  const std::string wanted = norm(want);
  if (wanted.find('*') == std::string::npos) return entry == wanted;
  return wildcard(entry, wanted);
}

}  // namespace zelmo
