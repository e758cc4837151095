#include "app/menu_top.h"

#include "common/text.h"

namespace zelmo {
namespace {

bool is_word_char(char32_t c) { return c == U'_' || is_alnum_code_point(c); }

}  // namespace

std::string _menu_top(std::string_view item_path) {
  std::u32string text = to_utf32(item_path.substr(0, item_path.find('>')));
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    // "(&U)" or "(U)": an accelerator mark, gone whole.
    if (text[i] == U'(') {
      size_t j = i + 1 < text.size() && text[i + 1] == U'&' ? i + 2 : i + 1;
      if (j + 1 < text.size() && is_word_char(text[j]) && text[j + 1] == U')') {
        i = j + 2;
        continue;
      }
    }
    if (text[i] != U'&') out.push_back(text[i]);
    ++i;
  }
  return to_lower(trim(from_utf32(out)));
}

std::string _title_value(std::string_view value) {
  std::string v = to_lower(trim(value));
  if (v == "auto" || v == "off") return v;
  if (v.size() == 7 && v[0] == '#') {
    bool hex = true;
    for (size_t i = 1; i < 7; ++i)
      hex = hex && ((v[i] >= '0' && v[i] <= '9') || (v[i] >= 'a' && v[i] <= 'f'));
    if (hex) return v;
  }
  return "auto";
}

}  // namespace zelmo
