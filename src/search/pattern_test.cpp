/*
 * Checks the search pattern on single lines and on whole buffers. The single-line tests compare
 * match_line's UTF-16 column pairs with written-out values, including the limit on matches and the
 * errors for patterns that do not compile. The buffer tests walk a text through
 * next_candidate_line as a reader would, and confirm each stop with match_line. Their central rule
 * is that a candidate may turn out to hold no match, but no matching line may be skipped.
 * split_lines supplies the line starts on which these walks depend.
 */
#include "search/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zelmo {
namespace {

TEST(GrepPattern, MatchesOneLineIntoUtf16Pairs) {
  struct Case {
    const char* pattern;
    bool regex;
    bool match_case;
    std::string line;
    GrepCols want;
  };
  // For "|a" on "a" the first match is empty at 0; the retry at the same place that demands a
  // non-empty match gives {0, 1}. "straße" does not find "STRASSE", as caseless matching pairs
  // single characters, so the only hit starts after those seven letters and the space, at 8.
  const Case cases[] = {
      // Empty matches are ignored, also where a non-empty one may follow.
      {"x*", true, false, "abc", {}},
      {"|a", true, false, "a", {{0, 1}}},
      {"a*", true, false, "baa", {{1, 3}}},
      {"b*", true, false, "abba", {{1, 3}}},
      {"ab", false, false, "ab ab", {{0, 2}, {3, 5}}},
      {"aa", false, false, "aaaa a", {{0, 2}, {2, 4}}},
      // Offsets in UTF-16 units: the emoji takes two.
      {"abc",
       false,
       false,
       "\xF0\x9F\x98\x80"
       "abc",
       {{2, 5}}},
      {"abc", false, false, "日本abc😀abc", {{2, 5}, {7, 10}}},
      // Literal text: metacharacters stand for themselves.
      {"a.b(", false, true, "a.b( axb( a.b(", {{0, 4}, {10, 14}}},
      {"\\d+$", false, true, "x\\d+$ 12", {{1, 5}}},
      {"[日本]", false, false, "日本 [日本]", {{3, 7}}},
      // Case: ASCII and full-width letters pair unless case matters.
      {"ABC", false, false, "xabc ABC", {{1, 4}, {5, 8}}},
      {"ABC", false, true, "xabc ABC", {{5, 8}}},
      {"ａ", false, false, "Ａａ", {{0, 1}, {1, 2}}},
      {"ａ", false, true, "Ａａ", {{1, 2}}},
      {"ＡＢＣ", true, false, "ａｂｃ", {{0, 3}}},
      {"straße", false, false, "STRASSE Straße", {{8, 14}}},
      // Regular expressions: Unicode classes, look-behind within the line.
      {"\\d+", true, false, "a12b345", {{1, 3}, {4, 7}}},
      {"\\w+", true, false, "日本 語!", {{0, 2}, {3, 4}}},
      {"(?<=a)b", true, false, "ab b", {{1, 2}}},
      {"^a|a$", true, false, "aba", {{0, 1}, {2, 3}}},
      {"\\bfoo\\b", true, true, "foo food foo", {{0, 3}, {9, 12}}},
      {"no", true, false, "yes", {}},
  };
  for (const auto& c : cases) {
    const GrepPattern p(c.pattern, c.regex, c.match_case);
    EXPECT_EQ(p.match_line(c.line), c.want) << c.pattern << " on " << c.line;
  }
}

TEST(GrepPattern, KeepsTheFirstFiftyMatchesOfALine) {
  std::string line;
  for (int i = 0; i < 60; ++i) line += "ab ";
  const GrepCols cols = GrepPattern("ab", false, false).match_line(line);
  // Each "ab " takes three units, so the fiftieth match starts at 49 × 3 = 147 and ends at 149;
  // the last ten are dropped.
  ASSERT_EQ(cols.size(), MAX_COLS);
  EXPECT_EQ(cols.front(), (std::array<std::int64_t, 2>{0, 2}));
  EXPECT_EQ(cols.back(), (std::array<std::int64_t, 2>{147, 149}));
}

TEST(GrepPattern, OffsetsCoverTheWholeOfALongLine) {
  // Cutting the shown text is not the pattern's business.
  const std::string line = std::string(1100, 'x') + "needle" + std::string(94, 'y');
  EXPECT_EQ(GrepPattern("needle", false, false).match_line(line), (GrepCols{{1100, 1106}}));
}

TEST(GrepPattern, RefusesABadRegularExpressionWithTheEnginesDescription) {
  for (const char* bad : {"(", "[a", "a{2,1}", "(?<n>a", "\\", "*a"}) {
    try {
      // The constructor itself has to throw; the next line is reached only when the expression
      // compiled.
      GrepPattern p(bad, true, false);
      ADD_FAILURE() << bad << " compiled";
    } catch (const PatternError& e) {
      EXPECT_NE(std::string(e.what()), "") << bad;
    }
  }
  // The same text taken literally is fine.
  for (const char* text : {"(", "[a", "a{2,1}", "\\", "*a"})
    EXPECT_EQ(GrepPattern(text, false, true).match_line(std::string("x") + text).size(), 1u)
        << text;
}

// Lines of `text` split at LF, CR LF and lone CR, as the reader splits them.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into `text`, which must outlive them. via_candidates also relies on this to
  // compute offsets from their addresses.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Running to i == size closes the last line. A text that ends in a line break therefore yields
  // one more, empty line, and an empty text yields a single empty line.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      // Steps over the LF of a CR LF, which would otherwise count as a second, empty line.
      if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

// The lines whose start next_candidate_line stops at, walking from line to
// line the way a reader does, with each line's own matches.
std::vector<std::pair<std::size_t, GrepCols>> via_candidates(const GrepPattern& p,
                                                             std::string_view text) {
  const auto lines = split_lines(text);
  std::vector<std::size_t> starts;
  for (const auto line : lines)
    starts.push_back(static_cast<std::size_t>(line.data() - text.data()));
  std::vector<std::pair<std::size_t, GrepCols>> found;
  std::size_t k = 0;
  while (k < lines.size()) {
    const std::size_t at = p.next_candidate_line(text, starts[k]);
    if (at == std::string_view::npos) break;
    // The search starts at line k, so a candidate lying before the line asked from is reported as
    // a failure too.
    std::size_t j = k;
    while (j < lines.size() && starts[j] != at) ++j;
    if (j == lines.size()) {
      ADD_FAILURE() << "candidate " << at << " is not a line start";
      break;
    }
    // A candidate without a match of its own is dropped here. This happens when the buffer search
    // matched across a line end, as "a\s+b" does on "a" and "b" in adjacent lines.
    if (auto cols = p.match_line(lines[j]); !cols.empty()) found.emplace_back(j, cols);
    // Going on after the candidate, not at it, keeps the walk from being given the same line
    // again.
    k = j + 1;
  }
  return found;
}

TEST(GrepPattern, CandidateLinesNeverMissALineThatMatchesOnItsOwn) {
  // The first group can be searched in the buffer as a whole. The second would lose matches there:
  // "(?<!\n)b" matches the line "b" alone but not after a line break, so next_candidate_line has
  // to offer every line for it.
  const char* patterns[] = {
      "abc",
      "^abc",
      "abc$",
      "^$",
      "a\\s+b",
      "\\s",
      "[^x]+y",
      "[\\s\\S]c",
      ".",
      "(?s).b",
      "b$|^c",
      "(?i)ABC",
      "\\bab\\b",
      "(a)\\1",
      "(?<n>a)\\k<n>",
      "(?:ab)+",
      "x*",
      "|a",
      // Constructs that see past the line's ends or refuse to backtrack.
      "\\Aabc",
      "abc\\z",
      "abc\\Z",
      "\\Gab",
      "(?<=\\n)abc",
      "(?<!a)b",
      "(?<!\\n)b",
      "(?<![\\r\\n])b",
      "(?<=^)a",
      "a(?!\\s)",
      "a\\s*+$",
      "(?>a\\s*)$",
      "a(?=(\\s*))\\1$",
      "a(*COMMIT)b",
      "a\\Kb",
      "(?(?=a)ab|b)",
      "(a|b(?1))",
      "\\Qa$\\E",
      // Japanese and full-width text.
      "日本",
      "ｂ",
      "Ｂ+",
      "に.ん$",
  };
  const char* texts[] = {
      "abc\nxabc\nabc \n  a\nb\nyy\nab\naa\nb a\n",
      "a\r\nb\r\n\r\nabc\rabc\r\nc",
      "a  \nb",
      "ab",
      "\n\n",
      "x\n\ny\n",
      "日本語\nにほん\r\nＡＢＣａｂｃ\nｂ\n",
      "a$\nabc\n\nba\n",
      "",
  };
  for (const char* pattern : patterns) {
    for (const bool match_case : {false, true}) {
      const GrepPattern p(pattern, true, match_case);
      for (const char* text : texts) {
        // The reference result comes from trying each line alone, without next_candidate_line.
        // Comparing line numbers together with columns catches both skipped and wrongly matched
        // lines.
        std::vector<std::pair<std::size_t, GrepCols>> want;
        const auto lines = split_lines(text);
        for (std::size_t j = 0; j < lines.size(); ++j)
          if (auto cols = p.match_line(lines[j]); !cols.empty()) want.emplace_back(j, cols);
        EXPECT_EQ(via_candidates(p, text), want)
            << pattern << (match_case ? " (case)" : "") << " in " << testing::PrintToString(text);
      }
    }
  }
}

TEST(GrepPattern, CandidateLinesOfLiteralText) {
  // The lines start at 0, 4, 13 and 19: "two TWO" with its CR LF takes nine bytes, and "three"
  // with its lone CR six.
  const std::string text = "one\ntwo TWO\r\nthree\rTwo\n";
  struct Case {
    const char* pattern;
    bool match_case;
    std::string text;
    std::vector<std::size_t> starts;  // every matching line's start, in order
  };
  const Case cases[] = {
      {"two", true, text, {4}},
      {"two", false, text, {4, 19}},
      {"Two", true, text, {19}},
      {"e\nt", true, text, {}},  // found across a line end, but no line holds it
      {"four", false, text, {}},
      {"見積X", true, "a\nb見積X", {2}},  // at the very end, no line end after it
      {"見積X", true, "見積X\n見積", {0}},
      {"X見", true, "X見\nX\n見X見", {0, 7}},
      {"ab", true, "a", {}},
      {"a", true, "", {}},
  };
  for (const auto& c : cases) {
    const GrepPattern p(c.pattern, false, c.match_case);
    std::vector<std::size_t> starts;
    for (std::size_t at = p.next_candidate_line(c.text, 0); at != std::string_view::npos;) {
      if (!p.match_line(split_lines(std::string_view(c.text).substr(at))[0]).empty())
        starts.push_back(at);
      const std::size_t brk = c.text.find_first_of("\r\n", at);
      if (brk == std::string::npos) break;
      // `from` must be a line's start, so both bytes of a CR LF are skipped; stepping over the CR
      // alone would land on the LF.
      at = p.next_candidate_line(c.text, brk + (c.text.compare(brk, 2, "\r\n") == 0 ? 2 : 1));
    }
    EXPECT_EQ(starts, c.starts) << c.pattern << " in " << testing::PrintToString(c.text);
  }
}

TEST(GrepPattern, SharedBetweenThreads) {
  const GrepPattern p("(日本)+", true, false);
  std::vector<std::thread> threads;
  // Sized before the threads start, so the vector does not reallocate under them, and each thread
  // writes only its own element.
  std::vector<GrepCols> results(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) results[t] = p.match_line("x日本日本y日本");
    });
  // All threads must be joined before their results are read.
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, (GrepCols{{1, 5}, {6, 8}}));
}

}  // namespace
}  // namespace zelmo
