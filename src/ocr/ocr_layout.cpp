/*
 * Turns recognized words into ordered plain text, and plans how a big image is read in pieces.
 * items_of folds the words of a line into one box, with its text from join_words; merge_english
 * can then replace texts in place, and lines_in_order sorts the boxes into rows and joins them.
 * plan_bands and keep_in_band belong together: both rest on OVERLAP, so that a line seen by two
 * neighbouring bands is taken from one of them. Nothing is kept between calls.
 */
#include "ocr/ocr_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "common/text.h"

namespace zelmo {
namespace {

bool is_ascii(char32_t c) { return c < 0x80; }

// No space goes before these, nor after the openers.
constexpr std::string_view NO_SPACE_BEFORE = ",.!?;:)]}%";
constexpr std::string_view NO_SPACE_AFTER = "([{$";

// The ASCII test must come first: the cast to char keeps only the low byte, so U+012C would
// otherwise pass for a comma (0x2C).
bool one_of(std::string_view set, char32_t c) {
  return is_ascii(c) && set.find(static_cast<char>(c)) != std::string_view::npos;
}

double bottom(const OcrItem& item) { return item.y + item.height; }

// Round half to even, as the rows of the reading order need (8.5 gives 8).
double round_half_even(double v) {
  const double floor = std::floor(v);
  const double diff = v - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

}  // namespace

std::string join_words(const std::vector<OcrWord>& words) {
  std::string out;
  for (const OcrWord& w : words) {
    if (w.text.empty()) continue;
    if (!out.empty()) {
      // A UTF-8 byte below 0x80 is always a whole ASCII character.
      const char32_t a = static_cast<unsigned char>(out.back());
      const char32_t b = static_cast<unsigned char>(w.text.front());
      // Looking at the end of the output, not at the previous word, lets skipped empty words leave
      // no trace. A colon is only in the first set, so "Total", ":", "100" gives "Total: 100".
      if (is_ascii(a) && is_ascii(b) && !one_of(NO_SPACE_BEFORE, b) && !one_of(NO_SPACE_AFTER, a))
        out += ' ';
    }
    out += w.text;
  }
  return out;
}

bool is_latin(std::string_view text) {
  double seen = 0;
  double ascii = 0;
  for (char32_t c : to_utf32(text)) {
    if (is_blank_code_point(c)) continue;
    seen += 1;
    if (is_ascii(c)) ascii += 1;
  }
  // Without the first condition, empty or blank text would pass as Latin, since 0 >= 0.
  return seen > 0 && ascii >= LATIN_RATIO * seen;
}

std::vector<OcrItem> items_of(const OcrWordLines& lines) {
  std::vector<OcrItem> items;
  for (const auto& words : lines) {
    if (words.empty()) continue;
    OcrItem item;
    // The box starts from the first word because the zeros of a new OcrItem would win every
    // minimum. The height is that of the tallest word, not the span of the line: words at y 10 and
    // 15, both 20 high, give y 10 and height 20.
    item.y = words.front().y;
    item.x = words.front().x;
    item.height = words.front().height;
    item.right = words.front().x + words.front().width;
    for (const OcrWord& w : words) {
      item.y = std::min(item.y, w.y);
      item.x = std::min(item.x, w.x);
      item.height = std::max(item.height, w.height);
      item.right = std::max(item.right, w.x + w.width);
    }
    item.text = join_words(words);
    items.push_back(std::move(item));
  }
  return items;
}

void merge_english(std::vector<OcrItem>& main, const std::vector<OcrItem>& english) {
  if (english.empty()) return;
  for (OcrItem& m : main) {
    if (!is_latin(m.text)) continue;
    std::vector<const OcrItem*> over;
    for (const OcrItem& e : english) {
      // Both overlaps turn negative when the boxes are apart. Half of the smaller height must be
      // shared, so a tall box still matches a low one; in columns, any positive overlap is enough.
      // An English line is not used up by a match and can serve several main lines.
      const double vertical = std::min(bottom(m), bottom(e)) - std::max(m.y, e.y);
      const double horizontal = std::min(m.right, e.right) - std::max(m.x, e.x);
      if (vertical >= std::min(m.height, e.height) / 2 && horizontal > 0 && !trim(e.text).empty())
        over.push_back(&e);
    }
    if (over.empty()) continue;
    std::stable_sort(over.begin(), over.end(),
                     [](const OcrItem* a, const OcrItem* b) { return a->x < b->x; });
    std::string text;
    for (const OcrItem* e : over) {
      if (!text.empty()) text += ' ';
      text += e->text;
    }
    m.text = std::move(text);
  }
}

std::string lines_in_order(const std::vector<OcrItem>& items) {
  if (items.empty()) return {};
  std::vector<double> heights;
  for (const OcrItem& item : items) heights.push_back(item.height);
  std::sort(heights.begin(), heights.end());
  // With an even count this is the upper of the two middle heights. A zero height falls back to 10
  // below, which keeps the division by step away from zero.
  const double middle = heights[heights.size() / 2];
  const double step = 0.6 * (middle != 0 ? middle : 10.0);
  std::vector<std::pair<std::pair<double, double>, const OcrItem*>> keyed;
  for (const OcrItem& item : items)
    keyed.push_back({{round_half_even(item.y / step), item.x}, &item});
  // Only the key is compared, so items with equal row and left keep their input order instead of
  // being sorted by address. Whole row numbers also keep the ordering consistent, which a "close
  // enough" test between pairs would not.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (size_t i = 0; i < keyed.size(); ++i) {
    if (i > 0) out += '\n';
    out += keyed[i].second->text;
  }
  return out;
}

BandPlan plan_bands(int width, int height, double scale, int cap) {
  BandPlan plan;
  const int limit = cap - 1;
  // The width must be above zero, as it divides here and in the zoom.
  const double width_limit = static_cast<double>(limit) / width;
  // Capped by the width, the scaled width is the limit itself; computing it
  // through the factor could fall one pixel short.
  const bool capped = width_limit < scale;
  if (capped) scale = width_limit;
  plan.scaled_width = capped ? limit : std::max(1, static_cast<int>(width * scale));
  plan.scaled_height = std::max(1, static_cast<int>(height * scale));
  plan.zoom = std::round(static_cast<double>(plan.scaled_width) / width * 100.0) / 100.0;
  // A band no taller than the overlap would never advance.
  const int band_rows = std::max(limit, OVERLAP + 1);
  int top = 0;
  // A band that is not the last is band_rows high, so top always advances. For 2500 rows and a cap
  // of 1001, the tops are 0, 700, 1400 and 2100, and the last band has 400 rows.
  for (;;) {
    const int rows = std::min(band_rows, plan.scaled_height - top);
    const bool last = top + rows >= plan.scaled_height;
    plan.bands.push_back({top, rows, last});
    if (last) break;
    top = top + rows - OVERLAP;
  }
  return plan;
}

bool keep_in_band(double y, const BandPlan::Band& band) {
  // OVERLAP must stay even: this is an integer division, and with an odd value the cut of one band
  // and the start of the next would no longer meet at the same row.
  constexpr double HALF = OVERLAP / 2;
  return !((band.top > 0 && y < HALF) || (!band.last && y >= band.rows - HALF));
}

}  // namespace zelmo
