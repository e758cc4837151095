// Tesseract needs nothing of the thread it runs on.
#include "ocr/ocr_thread.h"

namespace zelmo {

OcrThreadSetup::OcrThreadSetup() = default;
OcrThreadSetup::~OcrThreadSetup() = default;

}  // namespace zelmo
