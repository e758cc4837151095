// Recognition with the real Tesseract and Leptonica on images the test
// renders itself with a Japanese font.
#include <allheaders.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/app_context.h"
#include "common/file_io.h"
#include "ocr/grep_ocr.h"
#include "ocr/ocr_engine.h"
#include "ocr/ocr_tesseract.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::TempDir;
using testing::write_bytes;

// One line for render_png to draw, in UTF-8 as Pango expects.
struct TextAt {
  std::string text;
  int y;  // top of the line's box
};

// A white page with black lines of text in Noto Sans CJK JP, saved as PNG.
void render_png(const std::filesystem::path& path, int width, int height,
                const std::vector<TextAt>& lines, int font_px = 40) {
  // The ASSERT below leaves only this helper, not the calling test, which would then go on without
  // the image.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // A new image surface starts out as zeros, which is black in this format, so without the white
  // fill the black text could not be seen.
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK JP");
  // An absolute size is in device units, so font_px means pixels whatever the font resolution of
  // the machine; Pango counts them in PANGO_SCALE steps.
  pango_font_description_set_absolute_size(font, font_px * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  for (const TextAt& line : lines) {
    pango_layout_set_text(layout, line.text.c_str(), -1);
    // The current point becomes the top left corner of the layout, not its baseline, which is why
    // TextAt gives the top of the line.
    cairo_move_to(cr, 40, line.y);
    pango_cairo_show_layout(cr, layout);
  }
  // The layout made its own copy of the description, so this one is still ours to free.
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// Splits at line feeds and keeps empty pieces: "a\n" gives "a" and "", and empty text gives one
// empty line. A stray trailing line feed therefore shows up in the tests' line counts.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // On the last line `end` is npos, and the huge length that results is cut by substr to the
    // rest of the text.
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// Gives each test its own folder, where settings and images lie side by side, and a component
// built on request over the real traineddata.
class TesseractOcr : public ::testing::Test {
 protected:
  // The component over the system's traineddata; `ini` holds the settings.
  OcrWin& ocr(const std::string& ini = "[settings]\nocr_english = no\n") {
    // The settings are written before the component is built. A second call replaces the
    // component, so a reference from an earlier call must not be used afterwards.
    write_bytes(dir_ / "zelmo_app.ini", ini);
    ocr_ = std::make_unique<OcrWin>(dir_ / "zelmo_app.ini",
                                    [] { return make_tesseract_platform(tessdata_folder()); });
    return *ocr_;
  }
  std::filesystem::path file(std::string_view name) const { return dir_ / name; }

  TempDir dir_;
  // Declared after dir_ and so destroyed before it; the component is gone before the folder object
  // whose paths it was given.
  std::unique_ptr<OcrWin> ocr_;
};

// The list is compared exactly, so the test needs a system folder that yields these two tags and
// no others.
TEST_F(TesseractOcr, InstalledLanguagesAsTags) {
  OcrWin& o = ocr();
  EXPECT_EQ(o.languages(), (std::vector<std::string>{"en-US", "ja"}));
  EXPECT_TRUE(o.available());
  EXPECT_EQ(o.unavailable_reason(), "");
  EXPECT_EQ(o.max_dimension(), TESSERACT_MAX_DIMENSION);
  // A match at position 0 tests the beginning only, because the Tesseract version that follows
  // differs between machines.
  EXPECT_EQ(o.state().rfind("使えます（en-US, ja / Tesseract ", 0), 0u) << o.state();
}

// Builds data folders that lack Japanese, first with English alone and then with nothing, since
// the two cases have different explanations for the user.
TEST_F(TesseractOcr, WithoutJapaneseDataNotAvailable) {
  TempDir tessdata;
  // A link to the installed file gives the platform a folder with real English data without
  // copying it.
  std::filesystem::create_symlink(tessdata_folder() / "eng.traineddata",
                                  tessdata / "eng.traineddata");
  OcrWin english_only(dir_ / "zelmo_app.ini",
                      [&] { return make_tesseract_platform(tessdata.path()); });
  EXPECT_FALSE(english_only.available());
  EXPECT_EQ(english_only.unavailable_reason(),
            "この PC の Tesseract には日本語の文字認識が入っていません（使えるのは en-US）。\n"
            "Debian のパッケージ tesseract-ocr-jpn を入れると追加できます（sudo apt install "
            "tesseract-ocr-jpn）。");

  TempDir empty;
  OcrWin nothing(dir_ / "zelmo_app.ini", [&] { return make_tesseract_platform(empty.path()); });
  EXPECT_FALSE(nothing.available());
  EXPECT_EQ(nothing.unavailable_reason(),
            "この PC の Tesseract には、認識できる言語が入っていません。");
  EXPECT_EQ(nothing.state(), "使えません: 認識できる言語がありません");
}

// The two lines are 120 pixels apart, so they should come back as separate lines, from top to
// bottom. An image of 300 rows needs a single band.
TEST_F(TesseractOcr, JapaneseWordsFoundInReadingOrder) {
  render_png(file("scan.png"), 900, 300, {{"東京都千代田区", 40}, {"請求書の合計金額", 160}});
  const std::string text = ocr().image_to_text(file("scan.png"));
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_EQ(lines[0], "東京都千代田区");
  EXPECT_EQ(lines[1], "請求書の合計金額");
  EXPECT_EQ(ocr_->last().bands, 1);
  EXPECT_FALSE(ocr_->last().english);
}

// One image mixes scripts: the Latin line must come back exactly, with its spaces and digits,
// while the Japanese line below it must not be spoilt by the second pass.
TEST_F(TesseractOcr, EnglishPassGivesTheLatinLine) {
  render_png(file("mixed.png"), 1100, 300,
             {{"Invoice No. 12345 Total: 100", 40}, {"請求書の合計金額", 160}});
  OcrWin& o = ocr("");  // the English pass is on unless turned off
  const std::vector<std::string> lines = lines_of(o.image_to_text(file("mixed.png")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Invoice No. 12345 Total: 100");
  EXPECT_EQ(lines[1], "請求書の合計金額");
  EXPECT_TRUE(o.last().english);
  EXPECT_EQ(o.last().bands, 1);
}

TEST_F(TesseractOcr, TallImageReadInBandsWithEachLineOnce) {
  // 7000 rows: two bands of 5999 rows sharing 300; the lines at 5760 and
  // 5900 lie in the shared rows.
  const std::vector<std::string> want = {"東京都千代田区", "請求書の合計金額", "大阪府大阪市北区",
                                         "北海道札幌市中央区"};
  render_png(file("tall.png"), 900, 7000,
             {{want[0], 100}, {want[1], 5760}, {want[2], 5900}, {want[3], 6800}});
  OcrWin& o = ocr();
  // Comparing the complete list catches both ways of joining bands wrongly: a shared line given
  // twice, or one dropped from both.
  const std::string text = o.image_to_text(file("tall.png"));
  EXPECT_EQ(o.last().bands, 2);
  EXPECT_EQ(lines_of(text), want) << text;
}

// The text is drawn at 20 pixels, half the size used elsewhere here, and a zoom of 2.0 brings it
// to the usual 40. The recorded zoom shows that the request was applied.
TEST_F(TesseractOcr, EnlargedImage) {
  render_png(file("small.png"), 400, 80, {{"東京都", 20}}, 20);
  OcrWin& o = ocr();
  EXPECT_EQ(o.image_to_text(file("small.png"), std::nullopt, 2.0), "東京都");
  EXPECT_EQ(o.last().zoom, 2.0);
}

TEST_F(TesseractOcr, CommonImageFormatsDecoded) {
  render_png(file("page.png"), 600, 140, {{"東京都千代田区", 40}});
  // One rendered page is the source of every other format, so a failure in the loop points to the
  // decoding of that format rather than to the drawing.
  PIX* page = pixRead(file("page.png").c_str());
  ASSERT_NE(page, nullptr);
  struct Format {
    const char* name;
    int format;
  };
  const Format formats[] = {{"page.jpg", IFF_JFIF_JPEG},
                            {"page.bmp", IFF_BMP},
                            {"page.gif", IFF_GIF},
                            {"page.tif", IFF_TIFF_ZIP},
                            {"page.webp", IFF_WEBP}};
  // pixWrite returns 0 on success; a Leptonica built without one of these formats stops the test
  // here, before any recognition.
  for (const Format& f : formats)
    ASSERT_EQ(pixWrite(file(f.name).c_str(), page, f.format), 0) << f.name;
  pixDestroy(&page);
  OcrWin& o = ocr();
  for (const char* name : {"page.png", "page.jpg", "page.bmp", "page.gif", "page.tif", "page.webp"})
    EXPECT_EQ(o.image_to_text(file(name)), "東京都千代田区") << name;
}

// Covers a file whose content does not match its image extension, and a file that does not exist.
// For the latter the message must also name the file, so the user can tell which one failed.
TEST_F(TesseractOcr, UnreadableFilesFailWithTheirReason) {
  write_bytes(file("text.png"), "not an image");
  OcrWin& o = ocr();
  EXPECT_THROW(o.image_to_text(file("text.png")), std::runtime_error);
  try {
    o.image_to_text(file("missing.png"));
    // Reached only when nothing was thrown; ADD_FAILURE records the failure without throwing, so
    // the handler below does not swallow it.
    ADD_FAILURE() << "read a missing file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos) << e.what();
  }
}

// Six recognitions share one component. Two different images are mixed so that a result handed to
// the wrong thread shows up as the wrong text.
TEST_F(TesseractOcr, RecognitionsOnSeveralThreadsAtOnce) {
  render_png(file("a.png"), 600, 140, {{"東京都千代田区", 40}});
  render_png(file("b.png"), 600, 140, {{"請求書の合計金額", 40}});
  OcrWin& o = ocr();
  std::string a[3], b[3];
  // An exception leaving a thread's function would end the whole test program, so its message is
  // stored as the result and then shown by the failed comparison.
  auto read = [&o](const std::filesystem::path& path, std::string& out) {
    try {
      out = o.image_to_text(path);
    } catch (const std::exception& e) {
      out = e.what();
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    // std::thread copies its arguments: the temporary path lives on in the thread's copy, while
    // std::ref makes the result reach this array. Each thread has a string of its own, so no lock
    // is needed.
    threads.emplace_back(read, file("a.png"), std::ref(a[i]));
    threads.emplace_back(read, file("b.png"), std::ref(b[i]));
  }
  // Joining first makes the threads' writes visible here and keeps `o` and the strings alive for
  // as long as they are used.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a[i], "東京都千代田区");
    EXPECT_EQ(b[i], "請求書の合計金額");
  }
}

// The program's own component behind the cache of a search: the first
// object recognises and stores, the next one is served from the file, and the
// misread dictionary corrects both without being stored.
TEST_F(TesseractOcr, SearchCacheOverTheProgramsOwnComponent) {
  TempDir images;
  const std::filesystem::path scan = images / "請求書.png";
  render_png(scan, 900, 300, {{"東京都千代田区", 40}, {"請求書の合計金額", 160}});
  // Settings and dictionary go into the folder the context is made for; the image lies in a
  // separate one.
  write_bytes(file("zelmo_app.ini"), "[settings]\nocr_english = no\n");
  write_bytes(file("ocr_fix.csv"), "誤読,正しい\n合計金額,総額\n");
  const AppContext ctx(dir_.path());
  const std::string image = path_to_utf8(scan);

  GrepOcr first(ctx, Settings{});
  EXPECT_FALSE(first.has_cache(image));
  ASSERT_TRUE(first.check()) << first.why();
  // The dictionary turns 合計金額 into 総額 inside the longer recognised line, so a match need not be a
  // whole line.
  EXPECT_EQ(first.text(image), "東京都千代田区\n請求書の総額");
  EXPECT_EQ(first.new_count(), 1);
  // Must come before `second` is made, which can know the image only from the saved file.
  first.save();
  const std::optional<std::string> cache = read_file(file("grep_ocr_cache.json"));
  ASSERT_TRUE(cache);
  // The cache keeps the uncorrected words, so a later change to the dictionary can take effect
  // without recognising the image again.
  EXPECT_NE(cache->find("請求書の合計金額"), std::string::npos) << *cache;

  GrepOcr second(ctx, Settings{}, []() -> std::optional<OcrComponent> {
    throw std::runtime_error("a cached image must not load the component");
  });
  EXPECT_TRUE(second.has_cache(image));
  // Raw and corrected text both come from the cached entry, and the count of new recognitions
  // stays at 0.
  EXPECT_EQ(second.raw_text(image), "東京都千代田区\n請求書の合計金額");
  EXPECT_EQ(second.text(image), "東京都千代田区\n請求書の総額");
  EXPECT_EQ(second.new_count(), 0);
}

}  // namespace
}  // namespace zelmo
