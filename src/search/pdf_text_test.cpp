// The PDF search over the pages of a document: which pages are read, how
// lines are cut and numbered, and when a document counts as a scan. The
// document is a stand-in holding page texts, so this runs where no PDF
// library is built in.
#include "search/pdf_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zelmo {
namespace {

// Page texts as a PDF library would hand them out; a page listed in
// `broken` fails to give its text. Records which pages were asked for.
class PagesDocument : public PdfDocument {
 public:
  explicit PagesDocument(std::vector<std::string> texts, std::vector<int> broken = {})
      : texts_(std::move(texts)), broken_(std::move(broken)) {}
  int pages() const override { return static_cast<int>(texts_.size()); }
  std::string page_text(int index) const override {
    // Noted before the check for broken pages, so a page that fails counts as asked for as well.
    asked_.push_back(index);
    for (int b : broken_) {
      if (b == index) throw std::runtime_error("page cannot be read");
    }
    // at() throws for an index out of range, but grep_pdf_pages would take that for an empty page;
    // the list of asked pages is what reveals such a call.
    return texts_.at(static_cast<std::size_t>(index));
  }
  const std::vector<int>& asked() const { return asked_; }

 private:
  std::vector<std::string> texts_;
  std::vector<int> broken_;
  // Mutable because page_text is const in the interface and still has to record its calls.
  mutable std::vector<int> asked_;
};

// The same values as PdfMatch with an equality operator, so whole result lists can be compared at
// once.
struct Found {
  std::int64_t page, line;
  std::string text;
  GrepCols cols;
  bool operator==(const Found&) const = default;
};

std::vector<Found> found(const std::vector<PdfMatch>& matches) {
  std::vector<Found> out;
  for (const PdfMatch& m : matches) out.push_back({m.page, m.line, m.text, m.cols});
  return out;
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The columns are not
// printed, so two values that print alike differ there.
void PrintTo(const Found& f, std::ostream* os) {
  *os << "p" << f.page << " l" << f.line << " '" << f.text << "'";
}

std::string error_of(const PdfDocument& doc, const GrepPattern& pattern, int max_pages) {
  try {
    grep_pdf_pages(doc, pattern, max_pages);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

// 33 characters, enough to lift a document over the limit of 16, and without "hit", so it adds no
// match of its own.
const std::string FILLER = "enough text on this page to count";

TEST(PdfPages, LinesAreNumberedWithinEachPage) {
  GrepPattern pattern("hit", false, false);
  struct Case {
    const char* what;
    std::vector<std::string> pages;
    std::vector<Found> matches;
  };
  const Case cases[] = {
      {"first line of page 2 is line 1",
       {FILLER + "\nHit here", "hit first\nnone\nlast hit"},
       {{1, 2, "Hit here", {{0, 3}}}, {2, 1, "hit first", {{0, 3}}}, {2, 3, "last hit", {{5, 8}}}}},
      {"CR LF and lone CR end lines too",
       {FILLER + "\r\nhit one\rhit two\r\n\r\nhit four"},
       {{1, 2, "hit one", {{0, 3}}}, {1, 3, "hit two", {{0, 3}}}, {1, 5, "hit four", {{0, 3}}}}},
      {"offsets count UTF-16 units", {FILLER + "\n𝟘 日本 hit"}, {{1, 2, "𝟘 日本 hit", {{6, 9}}}}},
      {"every match of the line", {FILLER + "\nhit-hit"}, {{1, 2, "hit-hit", {{0, 3}, {4, 7}}}}},
      {"nothing found", {FILLER, FILLER}, {}},
  };
  for (const Case& c : cases) {
    PagesDocument doc(c.pages);
    EXPECT_EQ(found(grep_pdf_pages(doc, pattern, PDF_MAX_PAGES)), c.matches) << c.what;
  }
}

TEST(PdfPages, OnlyTheFirstPagesUpToTheLimitAreRead) {
  std::vector<std::string> pages;
  for (int i = 1; i <= 600; ++i) pages.push_back("page " + std::to_string(i) + " hit");
  GrepPattern pattern("hit", false, false);
  PagesDocument doc(pages);
  const auto matches = grep_pdf_pages(doc, pattern, PDF_MAX_PAGES);
  ASSERT_EQ(matches.size(), 500u);
  EXPECT_EQ(matches.back().page, 500);
  EXPECT_EQ(doc.asked().size(), 500u);
  // Indexes count from 0 and pages from 1, so page 500 is index 499. The list of asked pages shows
  // that the rest were not even fetched, which the matches alone could not tell.
  EXPECT_EQ(doc.asked().back(), 499);

  // The third page would match as well, so two matches prove that a limit below the page count
  // holds.
  PagesDocument few({FILLER + " hit", "hit", "hit"});
  EXPECT_EQ(grep_pdf_pages(few, pattern, 2).size(), 2u);
  EXPECT_EQ(few.asked(), (std::vector<int>{0, 1}));
}

TEST(PdfPages, TooLittleTextIsAScanEvenWhenItMatched) {
  GrepPattern pattern("x", false, false);
  struct Case {
    const char* what;
    std::vector<std::string> pages;
    int max_pages;
    bool scan;
    // Indexes from 0; the default lets the other cases leave it out.
    std::vector<int> broken = {};
  };
  // The trimmed case keeps 14 + 1 characters, while the inner space of "x2345 7890123456" brings
  // it to 16. The Japanese text has 15 characters in 43 bytes, so counting bytes would let it
  // pass. With the second page beyond the limit or failing, only the 10 characters of the first
  // remain.
  const Case cases[] = {
      {"15 characters in all", {"x234567890", "12345"}, 500, true},
      {"16 characters in all", {"x234567890", "123456"}, 500, false},
      {"white space at both ends does not count",
       {"  \n x2345678901234 \r\n\t", "5\n\n"},
       500,
       true},
      {"white space inside counts", {"x2345 7890123456"}, 500, false},
      {"characters, not bytes", {"x日本語の文字が十五文字です。"}, 500, true},
      {"only pages read count", {"x234567890", "123456"}, 1, true},
      {"no pages", {}, 500, true},
      {"a failing page is empty", {"x234567890", "123456"}, 500, true, {1}},
  };
  for (const Case& c : cases) {
    PagesDocument doc(c.pages, c.broken);
    if (c.scan) {
      EXPECT_EQ(error_of(doc, pattern, c.max_pages), PDF_NO_TEXT) << c.what;
    } else {
      // "x" occurs once in each of these documents, so one match is expected.
      EXPECT_EQ(grep_pdf_pages(doc, pattern, c.max_pages).size(), 1u) << c.what;
    }
  }
}

TEST(PdfPages, PagesAfterAFailingPageAreStillSearched) {
  GrepPattern pattern("hit", false, false);
  // The failing page keeps its number, so the hit after it is on page 3, not 2. FILLER is needed
  // because "hit one" alone has only 7 characters.
  PagesDocument doc({"hit one", "hit two", FILLER + "\nhit three"}, {1});
  EXPECT_EQ(found(grep_pdf_pages(doc, pattern, PDF_MAX_PAGES)),
            (std::vector<Found>{{1, 1, "hit one", {{0, 3}}}, {3, 2, "hit three", {{0, 3}}}}));
}

}  // namespace
}  // namespace zelmo
