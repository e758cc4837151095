/*
 * Checks the layout rules on hand-made words and boxes, with no recognition engine or image
 * involved. Two small builders fill in the box values a case does not care about, and tables of
 * cases carry a name or text that is printed on failure. The expected values sit on the borders of
 * the rules: a share of exactly 0.6, a row number ending in .5, one row too little overlap, and
 * the row where two bands hand over.
 */
#include "ocr/ocr_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo {
namespace {

// Takes x before y, as OcrWord does, while item() below takes y before x, as OcrItem does; swapped
// numbers would still compile.
OcrWord word(std::string text, double x = 0, double y = 0, double w = 10, double h = 10) {
  return OcrWord{std::move(text), x, y, w, h};
}

// A right edge of 0 stands for "not given" and becomes x + 100, so a case cannot ask for a real
// right edge of 0.
OcrItem item(std::string text, double y, double x, double height = 20, double right = 0) {
  return OcrItem{y, x, height, std::move(text), right ? right : x + 100};
}

TEST(OcrJoinWords, SpacesOnlyBetweenLatinWords) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string want;
  };
  const Case cases[] = {
      {"colon after a word, none before it", {"Total", ":", "100"}, "Total: 100"},
      {"opening parenthesis takes no space after", {"(", "a", ")"}, "(a)"},
      {"two Japanese words", {"日本", "語"}, "日本語"},
      {"Latin then Japanese", {"A", "日本"}, "A日本"},
      {"Japanese then Latin", {"日本", "A"}, "日本A"},
      {"plain words", {"hello", "world"}, "hello world"},
      {"closing marks",
       {"a", ",", "b", ".", "c", "!", "d", "?", "e", ";", "f"},
       "a, b. c! d? e; f"},
      {"closers and percent", {"x", "]", "y", "}", "5", "%"}, "x] y} 5%"},
      {"openers", {"[", "a", "{", "b", "$", "5"}, "[a {b $5"},
      {"empty words are passed over", {"", "a", "", "b", ""}, "a b"},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    std::vector<OcrWord> words;
    // The boxes keep their defaults because join_words reads only the texts and takes the words in
    // the order given.
    for (const std::string& w : c.words) words.push_back(word(w));
    EXPECT_EQ(join_words(words), c.want) << c.name;
  }
}

TEST(OcrLatin, ShareOfAsciiAmongNonBlankCharacters) {
  struct Case {
    const char* text;
    bool latin;
  };
  const Case cases[] = {
      {"Total: 100", true},  {"日本語", false}, {"", false},
      {"   \u3000", false},  {"abc日本", true},  // 3 of 5 is exactly the share
      {"ab日本", false},                         // 2 of 4 is below it
      {"a b c 日 本", true},                     // blanks do not count
  };
  for (const Case& c : cases) EXPECT_EQ(is_latin(c.text), c.latin) << c.text;
}

TEST(OcrItems, LineBoxFromItsWords) {
  // Each edge comes from a different word: left 10 from the second, and top 0, height 40 and right
  // 200 + 5 = 205 from the third, whose text is empty but whose box still counts. The words are
  // not sorted by x, so "ab" stays first although "cd" lies further left. The line without words
  // must yield no item.
  const OcrWordLines lines = {
      {word("ab", 30, 12, 20, 18), word("cd", 10, 10, 15, 25), word("", 200, 0, 5, 40)},
      {},
  };
  const std::vector<OcrItem> items = items_of(lines);
  // Stops here on a wrong count, since the checks below index the first item.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "ab cd");
  EXPECT_EQ(items[0].y, 0);
  EXPECT_EQ(items[0].x, 10);
  EXPECT_EQ(items[0].height, 40);
  EXPECT_EQ(items[0].right, 205);
}

TEST(OcrReadingOrder, RowsRoundHalfToEven) {
  // The middle height is 20, so a row is 12 pixels: 96/12 = 8, 101/12 ≈ 8.4,
  // 102/12 = 8.5 goes to the even 8, 103/12 ≈ 8.6 goes to 9.
  const std::vector<OcrItem> items = {
      item("d", 103, 0), item("c", 102, 5), item("b", 101, 30),
      item("a", 96, 40), item("e", 0, 500),
  };
  // Row 8 holds c, b and a, ordered by their lefts 5, 30 and 40. Rounding 8.5 up would move c into
  // row 9 behind d and give e, b, a, d, c.
  EXPECT_EQ(lines_in_order(items), "e\nc\nb\na\nd");
}

TEST(OcrReadingOrder, EdgeCases) {
  EXPECT_EQ(lines_in_order({}), "");
  // Heights of 0 take a row of 6: 0..2 and 3 (0.5 → 0) share row 0, 4 is row 1.
  EXPECT_EQ(lines_in_order({item("x", 4, 0, 0), item("y", 3, 9, 0), item("z", 2, 1, 0)}),
            "z\ny\nx");
  // Equal rows and lefts keep the engine's order.
  EXPECT_EQ(lines_in_order({item("first", 10, 5), item("second", 10, 5)}), "first\nsecond");
}

TEST(OcrMergeEnglish, MostlyLatinLinesTakeOverlappingEnglishText) {
  std::vector<OcrItem> main = {
      item("Tota1 : l00", 100, 10, 20, 200),  // Latin: replaced
      item("日本語の行", 140, 10, 20, 200),   // not Latin: kept
      item("N0 match", 300, 10, 20, 200),     // no English line near it
  };
  const std::vector<OcrItem> english = {
      item("100", 102, 120, 20, 190),     // right half, listed first
      item("Total:", 98, 12, 20, 100),    // left half
      item("   ", 100, 10, 20, 200),      // blank: never used
      item("nihongo", 140, 10, 20, 200),  // overlaps the Japanese line only
      item("far", 111, 10, 20, 200),      // 9 of 20 rows shared: too little
      item("beside", 300, 300, 20, 400),  // same rows, no columns shared
  };
  // For the first line, "100" and "Total:" each share 18 of 20 rows, above the needed 10, and are
  // put in order by their lefts 12 and 120. The third line finds no partner and must keep its
  // text, not become empty.
  merge_english(main, english);
  EXPECT_EQ(main[0].text, "Total: 100");
  EXPECT_EQ(main[0].y, 100);  // keeps its own position
  EXPECT_EQ(main[1].text, "日本語の行");
  EXPECT_EQ(main[2].text, "N0 match");
}

TEST(OcrBands, PlanOfTallWideAndEnlargedImages) {
  struct Case {
    const char* name;
    int width, height;
    double scale;
    int cap;
    int scaled_width, scaled_height;
    double zoom;
    std::vector<std::pair<int, int>> bands;  // first row, last row
  };
  // Only the width is fitted under the cap by scaling; height beyond it is cut into bands. In the
  // first case a band holds 9999 rows, so the second starts at 9999 - 300 = 9699. In the capped
  // enlargement the factor falls from 4 to 9999 / 3000 = 3.333, which gives 3333 rows.
  const Case cases[] = {
      {"tall image in two bands",
       2000,
       12000,
       1.0,
       10000,
       2000,
       12000,
       1.0,
       {{0, 9998}, {9699, 11999}}},
      {"wide image scaled below the cap", 12000, 3000, 1.0, 10000, 9999, 2499, 0.83, {{0, 2498}}},
      {"small image in one band", 800, 600, 1.0, 10000, 800, 600, 1.0, {{0, 599}}},
      {"enlarged twice", 800, 600, 2.0, 10000, 1600, 1200, 2.0, {{0, 1199}}},
      {"enlargement capped by the width", 3000, 1000, 4.0, 10000, 9999, 3333, 3.33, {{0, 3332}}},
      {"three bands",
       100,
       2500,
       1.0,
       1001,
       100,
       2500,
       1.0,
       {{0, 999}, {700, 1699}, {1400, 2399}, {2100, 2499}}},
  };
  for (const Case& c : cases) {
    const BandPlan plan = plan_bands(c.width, c.height, c.scale, c.cap);
    EXPECT_EQ(plan.scaled_width, c.scaled_width) << c.name;
    EXPECT_EQ(plan.scaled_height, c.scaled_height) << c.name;
    EXPECT_DOUBLE_EQ(plan.zoom, c.zoom) << c.name;
    std::vector<std::pair<int, int>> rows;
    // Turns a start and a count into the inclusive last row that the table uses.
    for (const auto& b : plan.bands) rows.push_back({b.top, b.top + b.rows - 1});
    EXPECT_EQ(rows, c.bands) << c.name;
    EXPECT_TRUE(plan.bands.back().last) << c.name;
  }
}

TEST(OcrBands, WidthCapHoldsForEveryWidth) {
  // The scaled width is exactly cap - 1 whenever the cap applies, however
  // the factor rounds.
  for (int width = 10000; width < 40000; width += 7) {
    // At a scale of 1, a width of 10000 is the first that the cap touches, as 9999 still fits.
    const BandPlan plan = plan_bands(width, 500, 1.0, 10000);
    // An assertion, so that a rounding error is reported for the first width it hits and not for
    // thousands of them.
    ASSERT_EQ(plan.scaled_width, 9999) << width;
  }
}

TEST(OcrBands, OverlapLineTakenFromTheBandWhereItLiesFartherFromTheEdge) {
  const BandPlan plan = plan_bands(2000, 12000, 1.0, 10000);
  ASSERT_EQ(plan.bands.size(), 2u);
  const auto& first = plan.bands[0];
  const auto& second = plan.bands[1];
  struct Case {
    double absolute;
    bool in_first, in_second;
  };
  // The hand-over is at row 9849, which is 9999 - 150 in the first band and 9699 + 150 in the
  // second. Row 9848 is therefore 149 in the second band and dropped there, while 9849 is 150 and
  // kept; each row must have exactly one taker, or a line would be lost or doubled.
  const Case cases[] = {
      {9800, true, false},  // 101 rows into the second band
      {9900, false, true},  // 99 rows above the first band's end
      {9848, true, false}, {9849, false, true}, {100, true, false}, {11900, false, true},
  };
  for (const Case& c : cases) {
    const bool in_second_band = c.absolute >= second.top;
    // The first band starts at 0, so absolute rows serve as its own. Row 11900 lies beyond its end
    // and is refused by the same lower limit as the overlap.
    EXPECT_EQ(keep_in_band(c.absolute, first), c.in_first) << c.absolute;
    EXPECT_EQ(in_second_band && keep_in_band(c.absolute - second.top, second), c.in_second)
        << c.absolute;
  }
}

}  // namespace
}  // namespace zelmo
