/*
 * Recognises the text of an image file through a platform binding made on first use, and tells
 * which languages it has and why it cannot serve. Language queries go through platform(), which
 * may give null, and ask for the list afresh each time. image_to_text picks the language, opens
 * the image and reads it whole, or hands it to read_in_bands, which cuts it into bands and can add
 * an English pass. Both ways end in lines_in_order. Details of the latest run sit under a mutex,
 * so another thread can ask for them meanwhile.
 */
#include "ocr/ocr_engine.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "common/text.h"
#include "ocr/ocr_layout.h"
#include "ocr/ocr_settings.h"

namespace zelmo {
namespace {

// When the platform cannot say how big a bitmap may be.
constexpr int DEFAULT_MAX_DIMENSION = 4000;

std::string joined(const std::vector<std::string>& tags, std::string_view sep) {
  std::string out;
  for (const std::string& t : tags) {
    if (!out.empty()) out += sep;
    out += t;
  }
  return out;
}

}  // namespace

OcrWin::OcrWin(std::filesystem::path ini, Binder bind)
    : ini_(std::move(ini)), bind_(std::move(bind)) {}

OcrPlatform* OcrWin::platform() {
  // No exception leaves the lambda, so a failed binding also counts as done and is not tried
  // again. An exception that escaped would make the next call bind once more.
  std::call_once(bound_, [this] {
    try {
      platform_ = bind_();
      if (!platform_) bind_error_ = "";
    } catch (const std::exception& e) {
      bind_error_ = e.what();
    } catch (...) {
      bind_error_.clear();
    }
  });
  return platform_.get();
}

bool OcrWin::available() { return platform() && japanese_tag().has_value(); }

std::string OcrWin::unavailable_reason() {
  if (!platform()) {
    return "この実行ファイルには文字認識の部品が入っていません（" +
           (bind_error_.empty() ? std::string("詳細不明") : bind_error_) + "）。";
  }
  // The reasons go from the broadest to the narrowest: no binding, no language at all, no
  // Japanese. An empty text means that none of them holds.
  const std::vector<std::string> tags = languages();
  if (tags.empty())
    return "この PC の " + ocr_system_name() + " には、認識できる言語が入っていません。";
  if (!japanese_tag()) {
    return "この PC の " + ocr_system_name() +
           " には日本語の文字認識が入っていません（使えるのは " + joined(tags, ", ") + "）。\n" +
           ocr_japanese_hint();
  }
  return {};
}

double OcrWin::image_scale() const { return ocr_scale_setting(ini_); }

bool OcrWin::english_enabled() const { return ocr_english_setting(ini_); }

std::vector<std::string> OcrWin::languages() {
  OcrPlatform* p = platform();
  if (!p) return {};
  try {
    return p->languages();
  } catch (const std::exception&) {
    // A failure to list languages reads as having none, so available() answers false instead of
    // throwing.
    return {};
  }
}

std::optional<std::string> OcrWin::japanese_tag() {
  for (const std::string& tag : languages())
    if (starts_with(ascii_lower(tag), "ja")) return tag;
  return std::nullopt;
}

// Two passes, so that a list of en-GB, en-US gives en-US; another English is taken only when no
// tag begins with en-US.
std::optional<std::string> OcrWin::english_tag() {
  const std::vector<std::string> tags = languages();
  for (const std::string& tag : tags)
    if (starts_with(ascii_lower(tag), "en-us")) return tag;
  for (const std::string& tag : tags)
    if (starts_with(ascii_lower(tag), "en")) return tag;
  return std::nullopt;
}

int OcrWin::max_dimension() {
  OcrPlatform* p = platform();
  if (!p) return DEFAULT_MAX_DIMENSION;
  try {
    return p->max_dimension().value_or(DEFAULT_MAX_DIMENSION);
  } catch (const std::exception&) {
    return DEFAULT_MAX_DIMENSION;
  }
}

std::string OcrWin::state() {
  OcrPlatform* p = platform();
  if (!p)
    return "使えません: " +
           (bind_error_.empty() ? std::string("部品が入っていません") : bind_error_);
  const std::vector<std::string> tags = languages();
  if (tags.empty()) return "使えません: 認識できる言語がありません";
  return std::string(japanese_tag() ? "使えます" : "使えます（日本語なし）") + "（" +
         joined(tags, ", ") + " / " + p->interface_name() + "）";
}

OcrLast OcrWin::last() const {
  std::lock_guard<std::mutex> lock(last_mutex_);
  return last_;
}

void OcrWin::set_last(const OcrLast& last) {
  std::lock_guard<std::mutex> lock(last_mutex_);
  last_ = last;
}

// Falls back to the engine for the user's own languages when the tag has none, and throws when
// that is missing too, so the result is never null.
std::unique_ptr<OcrRecognizer> OcrWin::main_engine(OcrPlatform& p, const std::string& tag) {
  std::unique_ptr<OcrRecognizer> engine = p.engine(tag);
  if (!engine) engine = p.engine_for_user();
  if (!engine) throw std::runtime_error("OCR の仕組みを用意できませんでした。");
  return engine;
}

std::string OcrWin::image_to_text(const std::filesystem::path& path,
                                  const std::optional<std::string>& tag, double scale) {
  OcrPlatform* p = platform();
  if (!p) throw std::runtime_error(ocr_system_name() + " の文字認識を呼べません。\n" + bind_error_);
  // Only an absent tag falls back to Japanese; a tag that is present is used as it stands, even
  // when empty.
  const std::optional<std::string> main_tag = tag ? tag : japanese_tag();
  if (!main_tag) throw std::runtime_error("この PC には日本語の文字認識が入っていません。");
  // Cleared before the image is opened, so a failure or a plain whole-image run does not leave the
  // details of an earlier image.
  set_last(OcrLast{});
  std::unique_ptr<OcrImage> image = p->open(std::filesystem::absolute(path));
  const int cap = max_dimension();

  std::unique_ptr<OcrRecognizer> english;
  if (english_enabled() && !starts_with(ascii_lower(*main_tag), "en")) {
    if (const std::optional<std::string> english_language = english_tag()) {
      try {
        english = p->engine(*english_language);
      } catch (const std::exception&) {
        english.reset();  // the second pass is optional
      }
    }
  }

  // The whole image is read in one go only without an English pass, at scale 1.0 and with both
  // sides within the cap. With a cap of 4000, an image of 5000 by 3000 goes through the bands even
  // at 1.0.
  if (english || scale != 1.0 || std::max(image->width(), image->height()) > cap) {
    std::unique_ptr<OcrRecognizer> main = main_engine(*p, *main_tag);
    return read_in_bands(*image, *main, english.get(), scale, cap);
  }
  std::unique_ptr<OcrBitmap> bitmap = image->whole();
  std::unique_ptr<OcrRecognizer> main = main_engine(*p, *main_tag);
  return lines_in_order(items_of(main->recognize(*bitmap)));
}

std::string OcrWin::read_in_bands(OcrImage& image, OcrRecognizer& main, OcrRecognizer* english,
                                  double scale, int cap) {
  const BandPlan plan = plan_bands(image.width(), image.height(), scale, cap);
  OcrLast last{plan.zoom, english != nullptr, 0};
  set_last(last);
  std::vector<OcrItem> kept;
  for (const BandPlan::Band& band : plan.bands) {
    // Counted before the band is read, so a failure in the second band leaves 2 here.
    last.bands += 1;
    set_last(last);
    std::unique_ptr<OcrBitmap> bitmap =
        image.band(plan.scaled_width, plan.scaled_height, band.top, band.rows);
    if (!bitmap) throw std::runtime_error("画像を切り分けられませんでした。");
    std::vector<OcrItem> items = items_of(main.recognize(*bitmap));
    // Both engines read the same bitmap, so their positions can be compared directly. The merge
    // has to come before the shift to image coordinates below.
    if (english) merge_english(items, items_of(english->recognize(*bitmap)));
    for (OcrItem& item : items) {
      // The test takes the position within the band, so it must precede the shift. With a band top
      // of 1000, an item at 30 is tested as 30 and kept as 1030.
      if (!keep_in_band(item.y, band)) continue;
      item.y += band.top;
      kept.push_back(std::move(item));
    }
  }
  return lines_in_order(kept);
}

OcrWin& ocr_win(const std::filesystem::path& ini) {
  // Never destroyed: an abandoned recognition may still use one at exit.
  static std::mutex* const lock = new std::mutex;
  static auto* const instances = new std::map<std::filesystem::path, OcrWin*>;
  const std::lock_guard<std::mutex> hold(*lock);
  // A path seen for the first time gets a null pointer here, and the reference lets the new object
  // take its place. Later calls with that path share one object and its single binding.
  OcrWin*& instance = (*instances)[ini];
  if (!instance) instance = new OcrWin(ini);
  return *instance;
}

}  // namespace zelmo
