// PDF files read through poppler: page text in reading order with its line
// breaks, the page limit, scans without text and files that cannot be
// opened. The fixtures are written by a small PDF writer below.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/pattern.h"
#include "search/pdf_text.h"

namespace zelmo {
namespace {

using Page = std::vector<std::string>;  // the lines of one page, top to bottom

// A PDF literal string stands in parentheses, so those inside it and backslashes need a backslash
// before them: "Second (line) here" is written as (Second \(line\) here).
std::string pdf_string(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// A PDF file of Helvetica text, one text object per page and one Tj per
// line, with a correct cross-reference table. `encrypt` adds a standard
// security handler whose user password is not empty.
std::string write_pdf(const std::vector<Page>& pages, bool encrypt = false) {
  // The order of the pushes fixes the object numbers that the references below rely on: 1 catalog,
  // 2 page tree, 3 font, then two objects per page. Page i is object 4 + 2i and its content 5 +
  // 2i, so the second page is 6 with content 7.
  std::vector<std::string> objects;  // object i + 1
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  const std::size_t first_page = 4;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    kids += std::to_string(first_page + 2 * i) + " 0 R ";
  }
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
        "/F1 3 0 R >> >> /Contents " +
        std::to_string(first_page + 2 * i + 1) + " 0 R >>");
    // TL sets the line distance that T* moves down by, so each string lands 14 units below the one
    // before and is extracted as a line of its own.
    std::string content = "BT /F1 12 Tf 14 TL 72 720 Td\n";
    for (const std::string& line : pages[i]) content += pdf_string(line) + " Tj T*\n";
    content += "ET";
    // /Length covers the content alone; the line end before "endstream" is not part of it.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  std::string trailer_extra;
  if (encrypt) {
    // 64 hex digits are 32 bytes, the length /O and /U have in revision 2. The value comes from no
    // password, so opening the file with the empty one fails and the document stays locked.
    const std::string hash = "<" + std::string(64, 'A') + ">";
    objects.push_back("<< /Filter /Standard /V 1 /R 2 /O " + hash + " /U " + hash + " /P -4 >>");
    // The handler was pushed just before, so the size is now its object number. For one page that
    // is 6.
    trailer_extra =
        " /Encrypt " + std::to_string(objects.size()) + " 0 R /ID [<00112233> <00112233>]";
  }
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so the offset points at its "N 0 obj" line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // One more than the objects, because entry 0 is the head of the free list.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    // A cross-reference entry is exactly 20 bytes, its two-byte line end (space and LF) included;
    // the 21st holds the terminating zero.
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
         trailer_extra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Gives the failure text, or a fixed phrase when nothing was thrown, so that a missing failure
// shows up as an ordinary mismatch. An exception of another type passes through and fails the
// test.
std::string error_of(const std::string& bytes, const GrepPattern& pattern) {
  try {
    grep_pdf(bytes, pattern);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PdfText, PageTextKeepsReadingOrderAndLineBreaks) {
  const std::string bytes =
      write_pdf({{"First line of the report", "Second (line) here"}, {"Page two"}});
  auto doc = open_pdf(bytes);
  ASSERT_EQ(doc->pages(), 2);
  std::string first = doc->page_text(0);
  // Looks for both lines joined by one LF, which proves their order and the line break without
  // fixing what else the page text may hold.
  EXPECT_NE(first.find("First line of the report\nSecond (line) here"), std::string::npos) << first;
  EXPECT_NE(doc->page_text(1).find("Page two"), std::string::npos);
}

TEST(PdfText, LinesAreNumberedWithinTheirPage) {
  const std::string bytes =
      write_pdf({{"alpha beta", "gamma hit one"}, {"hit first", "delta hit"}});
  // The pattern is in upper case and the pages in lower case, so the matches also show that case
  // is ignored with these flags.
  GrepPattern pattern("HIT", false, false);
  auto matches = grep_pdf(bytes, pattern);
  ASSERT_EQ(matches.size(), 3u);
  struct Expected {
    std::int64_t page, line;
    std::string text;
    GrepCols cols;
  };
  // Column pairs are start and end, the end not included: "gamma " takes 0 to 5, so "hit" is {6,
  // 9}.
  const Expected expected[] = {
      {1, 2, "gamma hit one", {{6, 9}}},
      {2, 1, "hit first", {{0, 3}}},
      {2, 2, "delta hit", {{6, 9}}},
  };
  for (std::size_t i = 0; i < matches.size(); ++i) {
    EXPECT_EQ(matches[i].page, expected[i].page) << i;
    EXPECT_EQ(matches[i].line, expected[i].line) << i;
    EXPECT_EQ(matches[i].text, expected[i].text) << i;
    EXPECT_EQ(matches[i].cols, expected[i].cols) << i;
  }
}

TEST(PdfText, OnlyTheFirstFiveHundredPagesAreRead) {
  std::vector<Page> pages;
  for (int i = 1; i <= 600; ++i) pages.push_back({"page number " + std::to_string(i)});
  GrepPattern pattern("page number", false, false);
  // No limit is passed, so the default PDF_MAX_PAGES applies and the last 100 pages give no match.
  auto matches = grep_pdf(write_pdf(pages), pattern);
  ASSERT_EQ(matches.size(), 500u);
  EXPECT_EQ(matches.front().page, 1);
  EXPECT_EQ(matches.back().page, 500);
  EXPECT_EQ(matches.back().text, "page number 500");
}

TEST(PdfText, TooLittleTextIsAScanEvenWhenItMatched) {
  GrepPattern pattern("x", false, false);
  struct Case {
    std::vector<Page> pages;
    bool scan;
  };
  // The pages hold 14 + 1 and 15 + 1 characters, one on each side of the limit of 16. The "x"
  // matches in both cases, so the first shows that a match does not prevent the failure.
  const Case cases[] = {
      {{{"x2345678901234"}, {"5"}}, true},    // 15 characters in all
      {{{"x23456789012345"}, {"6"}}, false},  // 16
  };
  for (const Case& c : cases) {
    const std::string bytes = write_pdf(c.pages);
    if (c.scan) {
      EXPECT_EQ(error_of(bytes, pattern), PDF_NO_TEXT);
    } else {
      EXPECT_EQ(grep_pdf(bytes, pattern).size(), 1u);
    }
  }
}

TEST(PdfText, FilesThatCannotBeOpened) {
  GrepPattern pattern("x", false, false);
  // The text is longer than 16 characters, so the failure cannot be mistaken for the one about
  // missing text.
  const std::string encrypted = write_pdf({{"secret text of sixteen characters"}}, true);
  struct Case {
    std::string bytes;
    std::string error;
  };
  // The first three give poppler no document at all. The encrypted one does load but is locked,
  // hence its different message.
  const Case cases[] = {
      {"", "壊れているか PDF ではありません"},
      {"PK\x03\x04 not a PDF at all", "壊れているか PDF ではありません"},
      {"%PDF-1.4\n%%EOF\n", "壊れているか PDF ではありません"},
      {encrypted, "パスワードで保護されています"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(c.bytes, pattern), c.error) << c.bytes.substr(0, 20);
  }
}

}  // namespace
}  // namespace zelmo
