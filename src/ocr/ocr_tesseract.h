// The Linux recognition platform: Tesseract for recognition, Leptonica for
// decoding, scaling and cutting images. Languages are the traineddata files
// of one folder. Tesseract objects are not thread-safe: each recognition
// takes one from a pool for its language and gives it back afterwards, so
// none is ever used by two threads at once. Linux only.
#pragma once

#include <filesystem>
#include <memory>

#include "ocr/ocr_platform.h"

namespace zelmo {

// The largest side of a bitmap handed to Tesseract (see the definition).
inline constexpr int TESSERACT_MAX_DIMENSION = 6000;

// A platform over the traineddata files in `tessdata`.
std::unique_ptr<OcrPlatform> make_tesseract_platform(const std::filesystem::path& tessdata);

// The folder Tesseract's data is read from: TESSDATA_PREFIX when set, else
// the first of the usual system folders that exists.
std::filesystem::path tessdata_folder();

}  // namespace zelmo
