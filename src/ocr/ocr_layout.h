// The engine-independent rules of text recognition: words joined into line
// texts, lines from the English pass merged into mostly-Latin lines, the
// reading order of lines, and the plan of overlapping bands for big or
// enlarged images. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ocr/ocr_platform.h"

namespace zelmo {

// Rows shared by two neighbouring bands.
inline constexpr int OVERLAP = 300;
// The share of ASCII characters from which a line counts as Latin.
inline constexpr double LATIN_RATIO = 0.6;

// One recognised line, in pixels of the bitmap (y made absolute once bands
// are joined).
struct OcrItem {
  double y = 0;       // smallest top of its words
  double x = 0;       // smallest left
  double height = 0;  // largest word height
  std::string text;
  double right = 0;  // largest right edge
};

// Words concatenated in order, skipping empty ones; one space only between
// two ASCII characters, never before closing punctuation or after an opening one.
std::string join_words(const std::vector<OcrWord>& words);

// At least one non-blank character, and at least LATIN_RATIO of those ASCII.
bool is_latin(std::string_view text);

// The line items of a result; lines without words are left out.
std::vector<OcrItem> items_of(const OcrWordLines& lines);

// Mostly-Latin main lines take the texts of the English lines that overlap
// them (left to right, joined by spaces) and keep their own position.
void merge_english(std::vector<OcrItem>& main, const std::vector<OcrItem>& english);

// The texts top to bottom, then left to right, joined by "\n".
std::string lines_in_order(const std::vector<OcrItem>& items);

// How an image of width x height is read in bands.
struct BandPlan {
  int scaled_width = 1;
  int scaled_height = 1;
  double zoom = 1.0;  // scaled_width / width, rounded to two decimals
  struct Band {
    int top;
    int rows;
    bool last;
  };
  std::vector<Band> bands;
};
// `scale` is the requested enlargement; the scaled width stays below `cap`.
BandPlan plan_bands(int width, int height, double scale, int cap);

// Whether a line item at `y` within a band is kept (it lies nearer the middle
// of this band than of its neighbour).
bool keep_in_band(double y, const BandPlan::Band& band);

}  // namespace zelmo
