/*
 * Cuts the text of the pages read into lines and collects those the pattern matches, while adding
 * up the characters seen on the way. That total is judged only after the last page, so a document
 * with too little text fails even when some of its lines matched.
 */
#include "search/pdf_text.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/text.h"

namespace zelmo {

namespace {

// Fewer characters than this in all pages read: a scan without a text layer.
constexpr std::size_t MIN_TEXT_CHARS = 16;

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  // A UTF-8 continuation byte is 10xxxxxx, so only lead bytes add one: "日本" has six bytes and
  // counts 2.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::vector<PdfMatch> grep_pdf_pages(const PdfDocument& doc, const GrepPattern& pattern,
                                     int max_pages) {
  const int n = std::max(0, std::min(doc.pages(), max_pages));
  std::vector<PdfMatch> matches;
  std::size_t chars = 0;
  for (int index = 0; index < n; ++index) {
    std::string text;
    try {
      text = doc.page_text(index);
    } catch (const std::exception&) {
      text.clear();  // a page that cannot be read counts as empty
    }
    if (!is_valid_utf8(text)) text = utf8_lenient(text);
    // CR LF goes first; otherwise its CR would become a second line end and shift later line
    // numbers.
    text = replace_all(replace_all(text, "\r\n", "\n"), "\r", "\n");
    chars += code_points(trim(text));
    std::int64_t line_no = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + start, end - start);
      ++line_no;
      GrepCols cols = pattern.match_line(line);
      if (!cols.empty())
        matches.push_back({index + 1, line_no, std::string(line), std::move(cols)});
      start = end + 1;
    }
  }
  if (chars < MIN_TEXT_CHARS) throw std::runtime_error(std::string(PDF_NO_TEXT));
  return matches;
}

std::vector<PdfMatch> grep_pdf(std::string_view bytes, const GrepPattern& pattern, int max_pages) {
  std::unique_ptr<PdfDocument> doc = open_pdf(bytes);
  return grep_pdf_pages(*doc, pattern, max_pages);
}

}  // namespace zelmo
