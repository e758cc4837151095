/*
 * Normalises entry paths level by level and compares them. match passes both sides through norm,
 * so either may carry marks or odd blanks, then tests equality or, if the wanted text holds "*",
 * runs the wildcard matcher on code points. The matcher itself normalises nothing.
 */
#include "shell/menu_names.h"

#include "common/text.h"

namespace zelmo {
namespace {

std::string norm_level(std::string_view level) {
  std::string s = trim(replace_all(level, "&", ""));
  // A trailing mark "(X)" with one letter, digit or underscore of any script.
  std::u32string u = to_utf32(s);
  // Counted in code points, so a mark like "(印)" is three long. The trim above puts ")" last, and
  // the one below removes the blank left before the mark: "Copy (2)" becomes "Copy " and then
  // "copy".
  if (u.size() >= 3 && u[u.size() - 3] == U'(' && u.back() == U')' &&
      (u[u.size() - 2] == U'_' || is_alnum_code_point(u[u.size() - 2]))) {
    u.resize(u.size() - 3);
    s = from_utf32(u);
  }
  return to_lower(trim(replace_all(replace_all(s, "...", ""), "\u2026", "")));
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
  return wildcard_match(to_utf32(wanted), to_utf32(entry), false);
}

bool wildcard_match(std::u32string_view pattern, std::u32string_view text, bool any_one) {
  // Backtracking to the last "*" only: each "*" needs to retry just once.
  std::size_t p = 0, t = 0, star = std::u32string_view::npos, resume = 0;
  while (t < text.size()) {
    // A "*" in the pattern must not pass as a plain character, or "*" against "*a" would be used
    // up on the first character and fail.
    if (p < pattern.size() && ((any_one && pattern[p] == U'?') || pattern[p] == text[t]) &&
        pattern[p] != U'*') {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      resume = t;
    } else if (star != std::u32string_view::npos) {
      // With "*ab" on "aab", "b" fails against the second "a", so the star takes one more
      // character and matching starts again at index 1.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace zelmo
