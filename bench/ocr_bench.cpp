// Text recognition of scanned pages, in one run: the same pages read afresh
// and then from the recognition cache (what a second search pays), Zelmo's
// fresh reading against Tesseract's own API on the same files (decode, one
// SetImage, GetUTF8Text: the engine alone, the physical limit of a fresh
// read), and the time per megapixel with and without the English pass.
// The pages are rendered here with Pango in Noto Sans CJK JP: an invoice-like
// page of Japanese lines with a few Latin ones.
// Run by hand: bench_ocr [--images N] (default 20).

#include <allheaders.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <tesseract/baseapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/file_io.h"
#include "ocr/grep_ocr.h"
#include "ocr/ocr_tesseract.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int WIDTH = 1240;  // A4 at 150 dpi
constexpr int HEIGHT = 1754;
constexpr int CACHED_RUNS = 5;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

const char* const LINES[] = {
    "御請求書",
    "株式会社ゼルモ商事 御中",
    "下記のとおり御請求申し上げます。",
    "請求番号 INV-2026-{n}",
    "東京都千代田区丸の内一丁目{n}番",
    "品名 数量 単価 金額",
    "事務用品一式 {n} 個",
    "複合機保守料金 十二月分",
    "ネットワーク設定作業",
    "小計 消費税 合計金額",
    "お支払期限 翌月末日",
    "振込先 みずほ銀行 本店営業部",
    "Invoice No. {n} Total: 128,000 JPY",
    "備考 ご不明な点はお問い合わせください。",
};

std::string with_number(std::string line, int n) {
  const std::size_t at = line.find("{n}");
  if (at != std::string::npos) line.replace(at, 3, std::to_string(1000 + n));
  return line;
}

bool render_page(const fs::path& path, int n) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.96, 0.95, 0.92);  // scanner paper
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK JP");
  pango_font_description_set_absolute_size(font, 30 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  int y = 90;
  for (const char* line : LINES) {
    pango_layout_set_text(layout, with_number(line, n).c_str(), -1);
    cairo_move_to(cr, 110, y);
    pango_cairo_show_layout(cr, layout);
    y += 110;
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

struct Run {
  double seconds = 0;
  std::size_t chars = 0;
};

// Reads every page through a fresh cache object, as one search does.
Run read_pages(const zelmo::AppContext& ctx, const std::vector<std::string>& pages,
               std::int64_t* fresh = nullptr) {
  zelmo::GrepOcr ocr(ctx, zelmo::Settings{});
  Run run;
  const auto t0 = Clock::now();
  for (const std::string& page : pages) run.chars += ocr.text(page).size();
  run.seconds = seconds_since(t0);
  ocr.save();
  if (fresh) *fresh = ocr.new_count();
  return run;
}

// A program folder whose settings file turns the English pass on or off,
// with the shipped misread dictionary in place.
zelmo::AppContext program(const fs::path& dir, bool english) {
  fs::create_directories(dir);
  fs::copy_file(fs::path(ZELMO_SOURCE_DIR) / "resources" / "internal" / "初期誤読辞書.csv",
                dir / "ocr_fix.csv", fs::copy_options::overwrite_existing);
  zelmo::write_file_atomic(dir / "zelmo_app.ini", english ? "[settings]\nocr_english = yes\n"
                                                          : "[settings]\nocr_english = no\n");
  fs::remove(dir / "grep_ocr_cache.json");
  return zelmo::AppContext(dir);
}

// Loads the engines before timing: the first recognition of a component
// pays for reading the traineddata once for the process.
void warm_up(const zelmo::AppContext& ctx, const fs::path& page) {
  zelmo::GrepOcr ocr(ctx, zelmo::Settings{});
  if (!ocr.check()) {
    std::fprintf(stderr, "recognition is not available: %s\n", ocr.why().c_str());
    std::exit(1);
  }
  ocr.text(zelmo::path_to_utf8(page));
}

Run tesseract_alone(const std::vector<std::string>& pages) {
  tesseract::TessBaseAPI api;
  if (api.Init(zelmo::tessdata_folder().c_str(), "jpn+eng") != 0) {
    std::fprintf(stderr, "Tesseract cannot load jpn+eng\n");
    std::exit(1);
  }
  Run run;
  const auto t0 = Clock::now();
  for (const std::string& page : pages) {
    Pix* pix = pixRead(page.c_str());
    api.SetImage(pix);
    char* text = api.GetUTF8Text();
    run.chars += text ? std::strlen(text) : 0;
    delete[] text;
    pixDestroy(&pix);
  }
  run.seconds = seconds_since(t0);
  api.End();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int images = 20;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--images") == 0) images = std::max(1, std::atoi(argv[i + 1]));

  const fs::path root = fs::temp_directory_path() / "zelmo_bench_ocr";
  fs::remove_all(root);
  fs::create_directories(root / "pages");
  std::vector<std::string> pages;
  for (int n = 0; n <= images; ++n) {
    const fs::path page = root / "pages" / ("page_" + std::to_string(n) + ".png");
    if (!render_page(page, n)) {
      std::fprintf(stderr, "cannot write %s\n", page.c_str());
      return 1;
    }
    if (n > 0) pages.push_back(zelmo::path_to_utf8(page));  // page_0 warms up
  }
  const double megapixels = images * (WIDTH * static_cast<double>(HEIGHT)) / 1e6;
  std::printf("%d pages of %dx%d (%.2f MP in all)\n\n", images, WIDTH, HEIGHT, megapixels);

  const zelmo::AppContext japanese = program(root / "japanese", false);
  warm_up(japanese, root / "pages" / "page_0.png");
  fs::remove(root / "japanese" / "grep_ocr_cache.json");
  std::int64_t fresh_count = 0;
  const Run fresh = read_pages(japanese, pages, &fresh_count);
  double cached = 1e300;
  for (int r = 0; r < CACHED_RUNS; ++r)
    cached = std::min(cached, read_pages(japanese, pages).seconds);
  std::printf("fresh recognition   %8.3f s  (%lld pages recognised)\n", fresh.seconds,
              static_cast<long long>(fresh_count));
  std::printf(
      "from the cache      %8.5f s  (best of %d; reading the cache file and the dictionary "
      "included)\n",
      cached, CACHED_RUNS);
  std::printf("fresh / cached      %8.0f x\n\n", fresh.seconds / cached);

  const Run peer = tesseract_alone(pages);
  std::printf("Tesseract alone     %8.3f s  (TessBaseAPI jpn+eng, one image each)\n", peer.seconds);
  std::printf("Zelmo / Tesseract   %8.2f    (fresh, English pass off)\n\n",
              fresh.seconds / peer.seconds);

  const zelmo::AppContext both = program(root / "both", true);
  warm_up(both, root / "pages" / "page_0.png");
  fs::remove(root / "both" / "grep_ocr_cache.json");
  const Run english = read_pages(both, pages);
  std::printf("per megapixel       %8.3f s  without the English pass\n",
              fresh.seconds / megapixels);
  std::printf("per megapixel       %8.3f s  with the English pass\n", english.seconds / megapixels);
  std::printf("English pass cost   %8.2f x\n", english.seconds / fresh.seconds);
  return 0;
}
