/*
 * Runs grep_text over short texts and compares the line numbers, line texts and column pairs it
 * hands to its callback. One test goes through the kinds of line end, the leading mark and empty
 * matches with a callback that lets the search finish; the other has the callback end it early.
 */
#include "search/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo {
namespace {

struct Hit {
  std::int64_t line;
  std::string text;
  GrepCols cols;
  bool operator==(const Hit&) const = default;
};

void PrintTo(const Hit& h, std::ostream* os) {
  *os << h.line << ":" << h.text << " " << testing::PrintToString(h.cols);
}

std::vector<Hit> hits_of(std::string_view text, const GrepPattern& p) {
  std::vector<Hit> hits;
  // The callback never asks to stop, so the answer must be true. Each line is copied because it
  // arrives as a view into the searched text.
  EXPECT_TRUE(grep_text(text, p, [&](std::int64_t line, std::string_view t, GrepCols cols) {
    hits.push_back({line, std::string(t), std::move(cols)});
    return true;
  }));
  return hits;
}

TEST(GrepText, NumbersLinesAtEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    const char* pattern;
    bool regex;
    std::string text;
    std::vector<Hit> want;
  };
  const Case cases[] = {
      {"LF", "x", false, "x\ny\nx", {{1, "x", {{0, 1}}}, {3, "x", {{0, 1}}}}},
      {"CR LF",
       "[a-d]",
       true,
       "a\r\nb\r\n\r\nd\r\n",
       {{1, "a", {{0, 1}}}, {2, "b", {{0, 1}}}, {4, "d", {{0, 1}}}}},
      {"lone CR and mixed",
       "[a-d]",
       true,
       "a\rb\r\nc\nd\r\r",
       {{1, "a", {{0, 1}}}, {2, "b", {{0, 1}}}, {3, "c", {{0, 1}}}, {4, "d", {{0, 1}}}}},
      {"hits far apart",
       "needle",
       false,
       std::string(5000, '\n') + "a needle\r\n" + std::string(3000, '\r') + "needle",
       {{5001, "a needle", {{2, 8}}}, {8002, "needle", {{0, 6}}}}},
      {"anchors at CR LF",
       "^b.*c$",
       true,
       "abc\r\nbxc\r\nbc\rb",
       {{2, "bxc", {{0, 3}}}, {3, "bc", {{0, 2}}}}},
      {"every line a candidate",
       "(?<!a)b",
       true,
       "ab\r\nb\rab\nxb",
       {{2, "b", {{0, 1}}}, {4, "xb", {{1, 2}}}}},
      {"one leading U+FEFF is dropped",
       "^abc",
       true,
       "\xEF\xBB\xBF"
       "abc\nabc",
       {{1, "abc", {{0, 3}}}, {2, "abc", {{0, 3}}}}},
      {"a second U+FEFF stays",
       "abc",
       false,
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "abc",
       {{1,
         "\xEF\xBB\xBF"
         "abc",
         {{1, 4}}}}},
      {"empty text", "a", false, "", {}},
      {"empty matches only", "x*", true, "abc\n\nx", {{3, "x", {{0, 1}}}}},
  };
  for (const auto& c : cases) {
    const GrepPattern p(c.pattern, c.regex, false);
    EXPECT_EQ(hits_of(c.text, p), c.want) << c.name;
  }
}

TEST(GrepText, StopsWhenTheCallbackSaysSo) {
  const GrepPattern p("hit", false, false);
  std::vector<std::int64_t> lines;
  const bool finished = grep_text("hit\nmiss\nhit\nhit\n", p, [&](std::int64_t line, auto, auto) {
    lines.push_back(line);
    return lines.size() < 2;
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(lines, (std::vector<std::int64_t>{1, 3}));
}

}  // namespace
}  // namespace zelmo
