// The seam between the text-recognition component and the recognition engine
// of the platform: decoding an image (whole, or scaled and cut into one
// horizontal band), recognising a bitmap into lines of words with their boxes,
// and the installed languages. Tesseract and Leptonica on Linux,
// Windows.Media.Ocr on Windows; tests put a fake behind it.
// An OcrPlatform is shared by every thread; each image and recognizer it
// makes belongs to the one recognition that asked for it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmo {

// A bitmap ready for the recognizer of the same platform.
class OcrBitmap {
 public:
  virtual ~OcrBitmap() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// One recognised word: its text and box in pixels of the bitmap.
struct OcrWord {
  std::string text;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The lines of a result, each with its words in the engine's reading order.
using OcrWordLines = std::vector<std::vector<OcrWord>>;

class OcrRecognizer {
 public:
  virtual ~OcrRecognizer() = default;
  // Throws std::runtime_error with the platform's error text.
  virtual OcrWordLines recognize(const OcrBitmap& bitmap) = 0;
};

// A decoded image file.
class OcrImage {
 public:
  virtual ~OcrImage() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The image as it is. Throws std::runtime_error with the platform's text.
  virtual std::unique_ptr<OcrBitmap> whole() = 0;
  // The image scaled to scaled_width x scaled_height (unscaled when that is
  // its size), cut to the rows top .. top + rows - 1 at full scaled width.
  // Nothing when the platform cannot make it.
  virtual std::unique_ptr<OcrBitmap> band(int scaled_width, int scaled_height, int top,
                                          int rows) = 0;
};

class OcrPlatform {
 public:
  virtual ~OcrPlatform() = default;

  // The name of the interface in use, for the status line.
  virtual std::string interface_name() const = 0;
  // BCP-47 tags of the installed recognizer languages. Throws on failure.
  virtual std::vector<std::string> languages() = 0;
  // The largest side a bitmap may have; nothing when it cannot be read.
  virtual std::optional<int> max_dimension() = 0;

  // Throws std::runtime_error with the platform's text when the file cannot
  // be opened or decoded.
  virtual std::unique_ptr<OcrImage> open(const std::filesystem::path& path) = 0;
  // A recognizer for one language, or nothing.
  virtual std::unique_ptr<OcrRecognizer> engine(const std::string& tag) = 0;
  // A recognizer for the user's own languages, or nothing.
  virtual std::unique_ptr<OcrRecognizer> engine_for_user() = 0;
};

// The word for the platform's recognition in user texts ("Windows", "Tesseract").
std::string ocr_system_name();
// The line that tells the user how to add Japanese recognition.
std::string ocr_japanese_hint();

// Decodes an image file for the platform's recognizer (Leptonica on Linux,
// the Windows Imaging Component on Windows), in any format the platform
// reads. Throws std::runtime_error with the platform's
// text when the file cannot be opened or decoded. Needs no binding; on
// Windows it needs COM on the calling thread.
std::unique_ptr<OcrImage> open_ocr_image(const std::filesystem::path& path);

// Binds the platform's recognition; throws std::runtime_error whose text is
// the kind of failure, ": " and its message. Called once per process.
std::unique_ptr<OcrPlatform> bind_ocr_platform();

}  // namespace zelmo
