// The Windows recognition engine is reached through COM: each recognition
// thread is its own single-threaded apartment.
#include <objbase.h>

#include "ocr/ocr_thread.h"

namespace zelmo {

OcrThreadSetup::OcrThreadSetup() {
  entered_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

OcrThreadSetup::~OcrThreadSetup() {
  if (entered_) CoUninitialize();
}

}  // namespace zelmo
