// Searches the text layer of a PDF document, the first `max_pages` pages,
// line by line within each page. Runs on the searching thread; each call
// opens its own document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/pattern.h"

namespace zelmo {

inline constexpr int PDF_MAX_PAGES = 500;

// The failure text for a document with (almost) no text, such as a scan.
inline constexpr std::string_view PDF_NO_TEXT = "文字を持たない（スキャン）";

struct PdfMatch {
  std::int64_t page;  // from 1
  std::int64_t line;  // within the page, from 1
  std::string text;
  GrepCols cols;
};

// The matching lines in the order page, line. `bytes` is the whole file.
// Throws std::runtime_error: the reader's description when the document
// cannot be opened, PDF_NO_TEXT when the pages read hold fewer than 16
// characters (their text trimmed of white space at both ends).
std::vector<PdfMatch> grep_pdf(std::string_view bytes, const GrepPattern& pattern,
                               int max_pages = PDF_MAX_PAGES);

// The text of one page as the platform's PDF library extracts it. Platform
// part (poppler on Linux).
class PdfDocument {
 public:
  virtual ~PdfDocument() = default;
  virtual int pages() const = 0;
  // The page's whole text (UTF-8); "" when it cannot be extracted.
  virtual std::string page_text(int index) const = 0;
};

// Throws std::runtime_error when the document cannot be opened.
std::unique_ptr<PdfDocument> open_pdf(std::string_view bytes);

// grep_pdf over a document already open: the same matches and the same
// PDF_NO_TEXT failure.
std::vector<PdfMatch> grep_pdf_pages(const PdfDocument& doc, const GrepPattern& pattern,
                                     int max_pages = PDF_MAX_PAGES);

}  // namespace zelmo
