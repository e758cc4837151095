// The text-recognition component `ocr_win`: whether Japanese recognition is
// available (and why not), the two tuning values of the settings file, and
// the recognition of one image file, with its own logic around the platform
// engine: the English second pass, overlapping bands for big or enlarged
// images, joined words and reading order. Used by the recognition cache of
// content search, which gives each recognition its own thread and time limit.
// Thread-safe: the platform is bound once for all threads; every recognition
// uses engines and bitmaps of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ocr/ocr_platform.h"

namespace zelmo {

// How the last recognition was done, for inspection.
struct OcrLast {
  double zoom = 1.0;     // scale applied, rounded to two decimals
  bool english = false;  // whether the English engine took part
  int bands = 1;         // bands read
};

class OcrWin {
 public:
  using Binder = std::function<std::unique_ptr<OcrPlatform>()>;

  // `ini` is the main program's settings file; `bind` makes the platform on
  // first use (a failure, thrown as std::runtime_error, is kept for good).
  explicit OcrWin(std::filesystem::path ini, Binder bind = bind_ocr_platform);

  bool available();
  std::string unavailable_reason();
  double image_scale() const;
  bool english_enabled() const;

  // The recognised lines joined by "\n". `tag` defaults to the Japanese tag.
  // Throws std::runtime_error with a text for the user.
  std::string image_to_text(const std::filesystem::path& path,
                            const std::optional<std::string>& tag = std::nullopt,
                            double scale = 1.0);

  std::vector<std::string> languages();
  std::optional<std::string> japanese_tag();
  std::optional<std::string> english_tag();
  int max_dimension();
  std::string state();

  OcrLast last() const;

 private:
  // The bound platform, or nothing with the failure text in bind_error_.
  OcrPlatform* platform();
  std::unique_ptr<OcrRecognizer> main_engine(OcrPlatform& p, const std::string& tag);
  std::string read_in_bands(OcrImage& image, OcrRecognizer& main, OcrRecognizer* english,
                            double scale, int cap);
  void set_last(const OcrLast& last);

  std::filesystem::path ini_;
  Binder bind_;
  std::once_flag bound_;
  std::unique_ptr<OcrPlatform> platform_;
  std::string bind_error_;
  mutable std::mutex last_mutex_;
  OcrLast last_;
};

// The component reading the tuning values of one settings file (the program
// has one; tests use several), made on first use and kept for the process.
OcrWin& ocr_win(const std::filesystem::path& ini);

}  // namespace zelmo
