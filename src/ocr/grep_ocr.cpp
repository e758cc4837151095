/*
 * Gives the text in an image, taken from a cache on disk when the image is unchanged and otherwise
 * recognised by an OCR component on a worker thread. text() gets the raw text from raw_text() and
 * applies the misreading fixes to it. raw_text() asks the cache first and needs check() to succeed
 * only for a new recognition. New results change the cache in memory alone, so save() has to be
 * called for them to last. The cache, the fixes and the outcome of the check are each obtained on
 * first use and then kept in the object.
 */
#include "ocr/grep_ocr.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/file_io.h"
#include "common/text.h"
#include "ocr/ocr_cache.h"
#include "ocr/ocr_engine.h"
#include "ocr/ocr_thread.h"

namespace zelmo {

namespace fs = std::filesystem;

// An import that finds no component; with it check() fails, and only cached images give text.
std::optional<OcrComponent> no_ocr_component() { return std::nullopt; }

OcrImport import_ocr_win(const AppContext& ctx) {
  const fs::path ini = ctx.data_file(INI_FILE_NAME);
  // The lambda copies the path, not the context, so it can run after `ctx` is gone. The engine is
  // fetched only when the import is called.
  return [ini]() -> std::optional<OcrComponent> {
    // The functions below hold this bare pointer without owning the engine, so the engine must
    // outlive every copy of the component.
    OcrWin* const win = &ocr_win(ini);
    return OcrComponent{
        [win] { return win->available(); },
        [win] { return win->unavailable_reason(); },
        [win] { return win->image_scale(); },
        [win](const std::string& path, const std::string& tag, double scale) {
          return win->image_to_text(path_from_utf8(path),
                                    tag.empty() ? std::nullopt : std::optional<std::string>(tag),
                                    scale);
        },
    };
  };
}

GrepOcr::GrepOcr(const AppContext& ctx) : GrepOcr(ctx, read_ini(ctx).settings) {}

GrepOcr::GrepOcr(const AppContext& ctx, Settings settings, OcrImport import, double check_limit_sec)
    : ctx_(ctx),
      cfg_(std::move(settings)),
      import_(import ? std::move(import) : import_ocr_win(ctx)),
      check_limit_sec_(check_limit_sec) {}

const json& GrepOcr::load() {
  if (!cache_) cache_ = ocr_cache_load(ctx_.data_file(OCR_CACHE_FILE));
  return *cache_;
}

// dirty_ is cleared only after a successful write, so after a failure the next call tries again.
void GrepOcr::save() {
  if (!dirty_ || !cache_) return;
  try {
    ocr_cache_save(ctx_.data_file(OCR_CACHE_FILE), *cache_);
    dirty_ = false;
  } catch (const std::exception& e) {
    ctx_.log(std::string("[ocr] 控えを書けません: ") + e.what());
  }
}

const OcrFixes& GrepOcr::fixes() {
  if (!rows_) {
    try {
      rows_ = ocr_fix_read(ctx_, cfg_);
    } catch (const std::exception& e) {
      ctx_.log(std::string("[ocr] 誤読辞書を読めません: ") + e.what());
      // An empty set is remembered in place of the unreadable one, so the failure is logged once
      // and texts pass without fixes.
      rows_ = OcrFixes{};
    }
  }
  return *rows_;
}

// Finds the cache entry whose stamp still fits the image; a missing file, a changed image or an
// exception all count as no entry. The pointer leads into cache_, so use it before the cache is
// changed.
const json* GrepOcr::valid_entry(const std::string& path) {
  try {
    const std::optional<ImageStamp> stamp = image_stamp(path);
    const std::optional<std::string> key = ocr_cache_key_of(path);
    if (!stamp || !key) return nullptr;
    const json& cache = load();
    const auto it = cache.find(*key);
    if (it == cache.end() || !ocr_entry_valid(*it, *stamp)) return nullptr;
    return &*it;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool GrepOcr::has_cache(const std::string& path) { return valid_entry(path) != nullptr; }

bool GrepOcr::check() {
  // A failed check is remembered like a good one, so a missing or slow component costs its waiting
  // time once per object.
  if (ready_) return *ready_;
  try {
    ocr_ = import_();
  } catch (const std::exception& e) {
    ctx_.log("[ocr] " + std::string(OCR_COMPONENT) + " を読み込めません: " + e.what());
    ocr_.reset();
  }
  if (!ocr_) {
    ready_ = false;
    why_ = std::string(OCR_COMPONENT) + " が見つからない";
    return false;
  }
  try {
    ready_ = ocr_thread<bool>(ocr_->available, check_limit_sec_, "文字認識の確認");
    if (!*ready_) {
      // The reason is only extra information: if asking for it throws, the result stays false with
      // an empty reason.
      try {
        why_ = ocr_->unavailable_reason();
      } catch (const std::exception&) {
        why_.clear();
      }
    }
  } catch (const std::exception& e) {
    ready_ = false;
    why_ = e.what();
  }
  return *ready_;
}

std::string GrepOcr::raw_text(const std::string& path) {
  if (const json* entry = valid_entry(path)) {
    const auto text = entry->find("text");
    // A valid entry without a string "text" answers empty text and does not start a new
    // recognition.
    return text != entry->end() && text->is_string() ? text->get<std::string>() : std::string();
  }
  if (!check()) throw std::runtime_error(std::string(OCR_UNAVAILABLE));

  // The worker gets its own copy of the component: an abandoned recognition
  // may outlive this object.
  const OcrComponent ocr = *ocr_;
  const auto started = std::chrono::steady_clock::now();
  std::string text = ocr_thread<std::string>(
      [ocr, path] {
        // Stays at 1.0 when the component cannot name a scale, so recognition goes ahead anyway.
        double scale = 1.0;
        try {
          scale = ocr.image_scale();
        } catch (const std::exception&) {
        }
        return ocr.image_to_text(path, "", scale);
      },
      static_cast<double>(cfg_.ocr_timeout_sec), "文字認識");
  text = trim(text);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  char took[32];
  std::snprintf(took, sizeof took, "%.1f", seconds);
  ctx_.log("[ocr] " + path_to_utf8(path_from_utf8(path).filename()) + "（" +
           std::to_string(to_utf32(text).size()) + " 文字／" + took + " 秒）");

  const std::optional<ImageStamp> stamp = image_stamp(path);
  const std::optional<std::string> key = ocr_cache_key_of(path);
  if (stamp && key) {
    // valid_entry can return before it loads the cache, so load() makes sure cache_ holds a value
    // before it is written to.
    load();
    (*cache_)[*key] = ocr_entry(*stamp, text);
    dirty_ = true;
  }
  // Counts recognitions only; the return for a cached image comes earlier.
  ++new_;
  return text;
}

// The cache holds the text before fixes, so a changed dictionary takes effect in a new object
// without recognising the images again.
std::string GrepOcr::text(const std::string& path) { return ocr_fix_text(raw_text(path), fixes()); }

}  // namespace zelmo
