#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "search/pdf_text.h"

namespace zelmo {

namespace {

// poppler prints its complaints about damaged files on stderr; the search
// reports unreadable files itself.
void ignore_poppler_message(const std::string&, void*) {}

class PopplerDocument : public PdfDocument {
 public:
  explicit PopplerDocument(std::unique_ptr<poppler::document> doc) : doc_(std::move(doc)) {}

  int pages() const override { return doc_->pages(); }

  std::string page_text(int index) const override {
    std::unique_ptr<poppler::page> page(doc_->create_page(index));
    if (!page) return "";
    // Reading order without the padding of the physical layout: one line of
    // the page per line of text, words in the order a person reads them.
    poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    std::string text(utf8.begin(), utf8.end());
    // poppler closes every page with a form feed; it is no text of the page.
    while (!text.empty() && text.back() == '\f') text.pop_back();
    return text;
  }

 private:
  std::unique_ptr<poppler::document> doc_;
};

}  // namespace

std::unique_ptr<PdfDocument> open_pdf(std::string_view bytes) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { poppler::set_debug_error_function(ignore_poppler_message, nullptr); });
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    throw std::runtime_error("ファイルが大きすぎます");
  }
  // The document keeps the bytes it is read from for its whole life.
  poppler::byte_array data(bytes.begin(), bytes.end());
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&data));
  if (!doc) throw std::runtime_error("壊れているか PDF ではありません");
  if (doc->is_locked()) throw std::runtime_error("パスワードで保護されています");
  return std::make_unique<PopplerDocument>(std::move(doc));
}

}  // namespace zelmo
