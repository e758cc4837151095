// Text of images for one content search, one estimate or one opening of
// recognised text: the recognition cache (grep_ocr_cache.json), the one-time
// availability check, recognition on a fresh thread under the time limit, the
// misread dictionary applied on every read, and the images recognised afresh.
// Used by one thread at a time (the bridge thread of the search); each
// recognition runs on its own worker thread while that thread waits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/app_context.h"
#include "common/json.h"
#include "config/settings.h"
#include "ocr/ocr_fix.h"

namespace zelmo {

// The failure of raw_text for an image without a valid cache entry when
// recognition is not available.
inline constexpr std::string_view OCR_UNAVAILABLE = "この PC では文字認識が使えない";
// The file name of the text recognition component, as reasons and the log name it.
inline constexpr std::string_view OCR_COMPONENT = "zelmo_ocr";
// Seconds the availability check may take.
inline constexpr double OCR_CHECK_LIMIT_SEC = 60;

// The operations of a recognition component that the cache calls. Each may
// throw; the texts of their failures reach the caller unchanged.
struct OcrComponent {
  std::function<bool()> available;
  // Why recognition is not available ("" when it is).
  std::function<std::string()> unavailable_reason;
  // The enlargement to apply, read afresh from the settings at each call.
  std::function<double()> image_scale;
  // The text of an image file (path in UTF-8), lines joined by "\n"; an empty
  // tag means the Japanese language.
  std::function<std::string(const std::string& path, const std::string& tag, double scale)>
      image_to_text;
};

// Loads the recognition component: nothing when the program carries none;
// throws with the reason when it is there but cannot be loaded.
using OcrImport = std::function<std::optional<OcrComponent>()>;

// The import of a program that carries no recognition component.
std::optional<OcrComponent> no_ocr_component();

// The program's own component (ocr_win over the settings file of `ctx`). It
// is built into the program and always loads; whether this PC can recognise
// anything is its `available`.
OcrImport import_ocr_win(const AppContext& ctx);

class GrepOcr {
 public:
  // With the settings read from the settings file. An empty `import` is the
  // program's own component (import_ocr_win).
  explicit GrepOcr(const AppContext& ctx);
  GrepOcr(const AppContext& ctx, Settings settings, OcrImport import = {},
          double check_limit_sec = OCR_CHECK_LIMIT_SEC);

  // The cache contents, read from grep_ocr_cache.json on the first call.
  const json& load();

  // Writes the cache when it has new entries; a failure is logged and the
  // entries stay to be written by the next call.
  void save();

  // The misread dictionary, read on the first call; kept for the object's life.
  const OcrFixes& fixes();

  // Whether the cache holds a valid entry for the image: same size, same
  // modification time in whole seconds. Any error means no.
  bool has_cache(const std::string& path);

  // Whether recognition is available; found out on the first call only.
  bool check();
  // The reason when check() is false ("" when unknown).
  const std::string& why() const { return why_; }

  // The image's text before the misread dictionary, from the cache or by
  // recognition. Throws std::runtime_error (OCR_UNAVAILABLE when recognition
  // is not available and the cache has no valid entry; the time-out text; the
  // component's own failure).
  std::string raw_text(const std::string& path);
  // raw_text with the misread dictionary applied.
  std::string text(const std::string& path);

  // Images recognised afresh by this object.
  std::int64_t new_count() const { return new_; }

 private:
  const json* valid_entry(const std::string& path);

  const AppContext& ctx_;
  Settings cfg_;
  OcrImport import_;
  double check_limit_sec_;
  std::optional<json> cache_;
  bool dirty_ = false;
  std::optional<OcrComponent> ocr_;
  std::optional<bool> ready_;
  std::string why_;
  std::optional<OcrFixes> rows_;
  std::int64_t new_ = 0;
};

}  // namespace zelmo
