// Text of images for one content search, one estimate or one opening of
// recognised text: the recognition cache (grep_ocr_cache.json), the one-time
// availability check and the images recognised afresh. Used by one thread at
// a time (the bridge thread of the search).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/app_context.h"
#include "common/json.h"
#include "config/settings.h"

namespace zelmo {

// The failure of raw_text for an image without a valid cache entry when
// recognition is not available.
inline constexpr std::string_view OCR_UNAVAILABLE = "この PC では文字認識が使えない";

class GrepOcr {
 public:
  GrepOcr(const AppContext& ctx, Settings settings);

  // Whether the cache holds a valid entry for the image: same size, same
  // modification time in whole seconds. Any error means no.
  bool has_cache(const std::string& path);

  // Whether recognition is available; found out on the first call only.
  bool check();
  // The reason when check() is false ("" when unknown).
  const std::string& why() const { return why_; }

  // The image's text before the misread dictionary, from the cache or by
  // recognition. Throws std::runtime_error (OCR_UNAVAILABLE when recognition
  // is not available and the cache has no valid entry).
  std::string raw_text(const std::string& path);
  // raw_text with the misread dictionary applied.
  std::string text(const std::string& path);

  // Writes the cache when it has new entries; a failure is logged.
  void save();

  // Images recognised afresh by this object.
  std::int64_t new_count() const { return new_; }

 private:
  const json& load();

  const AppContext& ctx_;
  Settings cfg_;
  std::optional<json> cache_;
  bool dirty_ = false;
  std::optional<bool> ready_;
  std::string why_;
  std::int64_t new_ = 0;
};

}  // namespace zelmo
