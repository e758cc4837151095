#include <stdexcept>

#include "search/pdf_text.h"

namespace zelmo {

// The Windows build carries no PDF library yet, so every PDF file is listed
// as unreadable instead of being searched.
std::unique_ptr<PdfDocument> open_pdf(std::string_view) {
  throw std::runtime_error("この版では PDF を読めません");
}

}  // namespace zelmo
