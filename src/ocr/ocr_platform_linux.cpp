// Text recognition on Linux through Tesseract's C++ interface, with images
// decoded, scaled and cut by Leptonica.
#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/error_text.h"
#include "common/text.h"
#include "ocr/ocr_tesseract.h"

namespace zelmo {
namespace {

// Traineddata names and their BCP-47 tags; other names keep their own.
struct TagOf {
  const char* data;
  const char* tag;
};
constexpr TagOf TAGS[] = {
    {"jpn", "ja"}, {"eng", "en-US"}, {"chi_sim", "zh-Hans"}, {"chi_tra", "zh-Hant"},
    {"kor", "ko"}, {"deu", "de"},    {"fra", "fr"},          {"spa", "es"},
    {"ita", "it"}, {"por", "pt"},    {"rus", "ru"},          {"nld", "nl"},
};

// Data that is no language of text on a page.
bool is_language_data(const std::string& name) {
  return name != "osd" && name != "equ" && !ends_with(name, "_vert");
}

std::string tag_of(const std::string& data) {
  for (const TagOf& t : TAGS)
    if (data == t.data) return t.tag;
  return data;
}

struct PixFree {
  void operator()(PIX* p) const {
    PIX* q = p;
    pixDestroy(&q);
  }
};
using PixPtr = std::unique_ptr<PIX, PixFree>;

class PixBitmap : public OcrBitmap {
 public:
  explicit PixBitmap(PixPtr pix) : pix_(std::move(pix)) {}
  PIX* pix() const { return pix_.get(); }
  int width() const override { return pixGetWidth(pix_.get()); }
  int height() const override { return pixGetHeight(pix_.get()); }

 private:
  PixPtr pix_;
};

class PixImage : public OcrImage {
 public:
  explicit PixImage(PixPtr gray) : gray_(std::move(gray)) {}
  int width() const override { return pixGetWidth(gray_.get()); }
  int height() const override { return pixGetHeight(gray_.get()); }

  std::unique_ptr<OcrBitmap> whole() override {
    return std::make_unique<PixBitmap>(PixPtr(pixClone(gray_.get())));
  }

  std::unique_ptr<OcrBitmap> band(int scaled_width, int scaled_height, int top, int rows) override {
    PIX* source = gray_.get();
    if (scaled_width != width() || scaled_height != height()) {
      // Every band of one recognition has the same scale: scale once.
      if (!scaled_ || pixGetWidth(scaled_.get()) != scaled_width ||
          pixGetHeight(scaled_.get()) != scaled_height)
        scaled_.reset(pixScaleToSize(gray_.get(), scaled_width, scaled_height));
      if (!scaled_) return nullptr;
      source = scaled_.get();
    }
    BOX* box = boxCreate(0, top, scaled_width, rows);
    if (!box) return nullptr;
    PixPtr cut(pixClipRectangle(source, box, nullptr));
    boxDestroy(&box);
    if (!cut) return nullptr;
    return std::make_unique<PixBitmap>(std::move(cut));
  }

 private:
  PixPtr gray_;
  PixPtr scaled_;
};

// Idle Tesseract objects by their language string; each is used by one
// recognition at a time.
class ApiPool {
 public:
  explicit ApiPool(std::string datapath) : datapath_(std::move(datapath)) {}

  std::unique_ptr<tesseract::TessBaseAPI> take(const std::string& lang) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto& idle = idle_[lang];
      if (!idle.empty()) {
        auto api = std::move(idle.back());
        idle.pop_back();
        return api;
      }
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(datapath_.c_str(), lang.c_str(), tesseract::OEM_DEFAULT) != 0)
      throw std::runtime_error("Tesseract: " + lang + " のデータを読み込めません（" + datapath_ +
                               "）");
    // Tesseract's own warnings (such as a guessed resolution) are no concern of the user.
    api->SetVariable("debug_file", "/dev/null");
    return api;
  }

  void give_back(const std::string& lang, std::unique_ptr<tesseract::TessBaseAPI> api) {
    api->Clear();
    std::lock_guard<std::mutex> lock(mutex_);
    auto& idle = idle_[lang];
    // A loaded Japanese model is large; keep only a few for reuse.
    if (idle.size() < MAX_IDLE) idle.push_back(std::move(api));
  }

 private:
  static constexpr size_t MAX_IDLE = 2;
  std::string datapath_;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle_;
};

std::string utf8_of(char* text) {
  std::string out = text ? text : "";
  delete[] text;
  return out;
}

class TessRecognizer : public OcrRecognizer {
 public:
  TessRecognizer(std::shared_ptr<ApiPool> pool, std::string lang)
      : pool_(std::move(pool)), lang_(std::move(lang)) {}

  OcrWordLines recognize(const OcrBitmap& bitmap) override {
    const auto& pix = dynamic_cast<const PixBitmap&>(bitmap);
    std::unique_ptr<tesseract::TessBaseAPI> api = pool_->take(lang_);
    OcrWordLines lines;
    try {
      api->SetImage(pix.pix());
      if (api->Recognize(nullptr) != 0) throw std::runtime_error("Tesseract: 認識に失敗しました");
      std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
      if (it) {
        constexpr auto WORD = tesseract::RIL_WORD;
        do {
          if (it->Empty(WORD)) continue;
          if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) lines.emplace_back();
          int left = 0, top = 0, right = 0, bottom = 0;
          if (!it->BoundingBox(WORD, &left, &top, &right, &bottom)) continue;
          lines.back().push_back(OcrWord{utf8_of(it->GetUTF8Text(WORD)), double(left), double(top),
                                         double(right - left), double(bottom - top)});
        } while (it->Next(WORD));
      }
    } catch (...) {
      pool_->give_back(lang_, std::move(api));
      throw;
    }
    pool_->give_back(lang_, std::move(api));
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const auto& l) { return l.empty(); }),
                lines.end());
    return lines;
  }

 private:
  std::shared_ptr<ApiPool> pool_;
  std::string lang_;
};

class TesseractPlatform : public OcrPlatform {
 public:
  explicit TesseractPlatform(std::filesystem::path tessdata)
      : tessdata_(std::move(tessdata)), pool_(std::make_shared<ApiPool>(tessdata_.string())) {}

  std::string interface_name() const override {
    return std::string("Tesseract ") + tesseract::TessBaseAPI::Version();
  }

  std::vector<std::string> languages() override {
    std::vector<std::string> tags;
    for (const std::string& data : data_names()) {
      if (!is_language_data(data)) continue;
      std::string tag = tag_of(data);
      if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    }
    return tags;
  }

  // Tesseract itself takes sides up to 32767 pixels, but its memory grows
  // with the area (some fifteen bytes a pixel at its peak) and a recognition
  // abandoned by its time limit may still hold its bitmap: 6000 keeps one band
  // near half a gigabyte at most, while an A4 page scanned at 300 dpi is read
  // in one piece and one at 600 dpi keeps its full width.
  std::optional<int> max_dimension() override { return TESSERACT_MAX_DIMENSION; }

  std::unique_ptr<OcrImage> open(const std::filesystem::path& path) override {
    return open_ocr_image(path);
  }

  std::unique_ptr<OcrRecognizer> engine(const std::string& tag) override {
    const std::vector<std::string> names = data_names();
    auto has = [&](const char* data) {
      return std::find(names.begin(), names.end(), data) != names.end();
    };
    for (const std::string& data : names) {
      if (!is_language_data(data) || !iequals(tag_of(data), tag)) continue;
      // Japanese reads best with the English model after it (the other order
      // puts spaces between Japanese characters).
      std::string lang = data == "jpn" && has("eng") ? "jpn+eng" : data;
      return std::make_unique<TessRecognizer>(pool_, lang);
    }
    return nullptr;
  }

  std::unique_ptr<OcrRecognizer> engine_for_user() override {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(var);
      if (!value || !*value) continue;
      std::string lang = value;
      lang = lang.substr(0, lang.find_first_of("_.@"));
      for (const std::string& tag : languages())
        if (starts_with(ascii_lower(tag), ascii_lower(lang))) return engine(tag);
      return nullptr;
    }
    return nullptr;
  }

 private:
  // The traineddata names of the folder, sorted.
  std::vector<std::string> data_names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(tessdata_, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::filesystem::path& p = it->path();
      if (p.extension() == ".traineddata") names.push_back(p.stem().string());
    }
    if (ec) throw std::runtime_error(system_error_text(ec) + ": " + tessdata_.string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path tessdata_;
  std::shared_ptr<ApiPool> pool_;
};

}  // namespace

std::string ocr_system_name() { return "Tesseract"; }

std::string ocr_japanese_hint() {
  return "Debian のパッケージ tesseract-ocr-jpn を入れると追加できます（sudo apt install "
         "tesseract-ocr-jpn）。";
}

std::filesystem::path tessdata_folder() {
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) return prefix;
  for (const char* dir :
       {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
        "/usr/share/tessdata", "/usr/local/share/tessdata"}) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return dir;
  }
  return "/usr/share/tesseract-ocr/5/tessdata";
}

std::unique_ptr<OcrImage> open_ocr_image(const std::filesystem::path& path) {
  // Failures reach the caller as exceptions; Leptonica's own messages on
  // standard error would only be noise.
  setMsgSeverity(L_SEVERITY_NONE);
  // The system's own error for a file that cannot be opened.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    throw std::runtime_error(errno_text(errno) + ": " + path.string());
  }
  PixPtr read(pixRead(path.c_str()));
  if (!read) throw std::runtime_error("Leptonica: 画像として読めません: " + path.string());
  PixPtr flat;
  if (pixGetSpp(read.get()) == 4) {
    // Transparent parts become white paper, not black.
    flat.reset(pixAlphaBlendUniform(read.get(), 0xffffff00));
  } else {
    flat.reset(pixClone(read.get()));
  }
  if (!flat) throw std::runtime_error("Leptonica: 画像を変換できません: " + path.string());
  PixPtr gray(pixConvertTo8(flat.get(), 0));
  if (!gray) throw std::runtime_error("Leptonica: 画像を変換できません: " + path.string());
  return std::make_unique<PixImage>(std::move(gray));
}

std::unique_ptr<OcrPlatform> make_tesseract_platform(const std::filesystem::path& tessdata) {
  // Failures reach the caller as exceptions; Leptonica's own messages on
  // standard error would only be noise.
  setMsgSeverity(L_SEVERITY_NONE);
  return std::make_unique<TesseractPlatform>(tessdata);
}

std::unique_ptr<OcrPlatform> bind_ocr_platform() {
  return make_tesseract_platform(tessdata_folder());
}

}  // namespace zelmo
