/*
 * Drives OcrWin against an in-memory platform, so band cutting, the English second pass and the
 * failure texts are checked without a real recognition engine or image file. A Rig writes a
 * settings file into a temporary folder and hands its FakePlatform to the component, keeping a raw
 * pointer through which a test changes tags, page and failure switches. Those changes come before
 * the recognition call they are meant to affect. Images and recognizers made by the platform then
 * serve the page's lines and write what was asked of them into the shared FakeLog. Tests compare
 * the returned text with expectations and read the log and OcrLast to see which route was taken.
 */
#include "ocr/ocr_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::TempDir;
using testing::write_bytes;

// What the fake decoder handed out: a band of the scaled image, or the whole.
struct FakeBitmap : OcrBitmap {
  // For a band, top and rows are in pixels of the scaled image, while height() reports the band's
  // rows and not scaled_height.
  int scaled_width, scaled_height, top, rows;
  bool whole;
  int width() const override { return scaled_width; }
  int height() const override { return rows; }
};

// A page of lines of words, in pixels of the image as the recognizer sees it.
struct FakePage {
  // The default size is far below the fake cap of 10000, so a test that leaves it alone needs no
  // cutting for size.
  int width = 800;
  int height = 600;
  OcrWordLines lines;  // Japanese engine's result
  OcrWordLines english;
};

// Bitmaps are stored as copies, so they can still be inspected after the component has destroyed
// the ones it was given.
struct FakeLog {
  std::vector<FakeBitmap> bitmaps;
  std::vector<std::string> engines;  // tags asked for
  int user_engines = 0;
  int english_calls = 0;
};

// Each engine returns the page's lines whose top lies in the bitmap's rows,
// moved into the bitmap's own rows.
class FakeRecognizer : public OcrRecognizer {
 public:
  // The lines are copied, but the counter is borrowed and must outlive the recognizer; a null
  // counter means calls are not counted, as for the Japanese engine.
  FakeRecognizer(const OcrWordLines& lines, int* calls) : lines_(lines), calls_(calls) {}
  OcrWordLines recognize(const OcrBitmap& bitmap) override {
    if (calls_) ++*calls_;
    const auto& b = dynamic_cast<const FakeBitmap&>(bitmap);
    OcrWordLines out;
    for (const auto& line : lines_) {
      // The first word decides for the whole line, so a line in a page must hold at least one
      // word.
      const double top = line.front().y;
      // The range is half-open: a band with top 0 and 9999 rows includes a line at 9998 but not
      // one at 9999. A line in the overlap of two bands is returned by both, which is what the
      // component has to sort out.
      if (!b.whole && (top < b.top || top >= b.top + b.rows)) continue;
      auto moved = line;
      // Real engines know nothing of the band's place in the image, so positions are made
      // relative: a line at 9800 in a band starting at 9699 is reported at 101. The component must
      // add the band's top again.
      for (OcrWord& w : moved) w.y -= b.whole ? 0 : b.top;
      out.push_back(std::move(moved));
    }
    return out;
  }

 private:
  OcrWordLines lines_;
  int* calls_;
};

// Borrows the page and the log from the platform, so an image must not outlive the FakePlatform
// that opened it.
class FakeImage : public OcrImage {
 public:
  FakeImage(const FakePage& page, FakeLog& log, bool cuts) : page_(page), log_(log), cuts_(cuts) {}
  int width() const override { return page_.width; }
  int height() const override { return page_.height; }
  std::unique_ptr<OcrBitmap> whole() override {
    auto b = std::make_unique<FakeBitmap>();
    b->scaled_width = page_.width;
    b->scaled_height = page_.height;
    b->top = 0;
    b->rows = page_.height;
    b->whole = true;
    log_.bitmaps.push_back(*b);
    return b;
  }
  std::unique_ptr<OcrBitmap> band(int sw, int sh, int top, int rows) override {
    // A null band stands for a decoder that cannot cut; nothing is logged in that case.
    if (!cuts_) return nullptr;
    auto b = std::make_unique<FakeBitmap>();
    b->scaled_width = sw;
    b->scaled_height = sh;
    b->top = top;
    b->rows = rows;
    b->whole = false;
    log_.bitmaps.push_back(*b);
    return b;
  }

 private:
  const FakePage& page_;
  FakeLog& log_;
  bool cuts_;
};

// The switches are read when a method is called, so a test may set them after the Rig is built. An
// empty cap stands for a platform that does not tell its limit.
class FakePlatform : public OcrPlatform {
 public:
  std::vector<std::string> tags = {"en-US", "ja"};
  std::optional<int> cap = 10000;
  bool has_engines = true;
  bool user_engine = true;
  bool cuts = true;
  FakePage page;
  FakeLog log;

  std::string interface_name() const override { return "Fake"; }
  std::vector<std::string> languages() override { return tags; }
  std::optional<int> max_dimension() override { return cap; }
  std::unique_ptr<OcrImage> open(const std::filesystem::path& path) override {
    // The file name alone decides: no image file is created by these tests, and other paths open
    // as the fake page.
    if (path.filename() == "missing.png") throw std::runtime_error("no such file");
    return std::make_unique<FakeImage>(page, log, cuts);
  }
  std::unique_ptr<OcrRecognizer> engine(const std::string& tag) override {
    // Logged before the availability check, so a refused request counts as well.
    log.engines.push_back(tag);
    if (!has_engines) return nullptr;
    // A prefix test, so en-US and en-GB both get the English lines and the call counter.
    if (tag.rfind("en", 0) == 0)
      return std::make_unique<FakeRecognizer>(page.english, &log.english_calls);
    return std::make_unique<FakeRecognizer>(page.lines, nullptr);
  }
  std::unique_ptr<OcrRecognizer> engine_for_user() override {
    ++log.user_engines;
    if (!user_engine) return nullptr;
    return std::make_unique<FakeRecognizer>(page.lines, nullptr);
  }
};

// A component over a fake platform the test keeps a hand on.
struct Rig {
  TempDir dir;
  FakePlatform* fake = nullptr;
  std::unique_ptr<OcrWin> ocr;

  // English is off by default so that plain tests take the single-engine route; passing an empty
  // text leaves the key unset, which turns the second pass on.
  explicit Rig(std::string ini_text = "[settings]\nocr_english = no\n") {
    write_bytes(dir / "zelmo_app.ini", ini_text);
    auto platform = std::make_unique<FakePlatform>();
    // Moving the unique_ptr later does not move the object, so this pointer stays valid as long as
    // the component keeps the platform.
    fake = platform.get();
    // Binder is a std::function and needs a copyable callable, which a lambda holding a unique_ptr
    // is not; the shared_ptr around it makes it copyable. The platform can be handed over once,
    // and a second bind would yield null.
    auto shared = std::make_shared<std::unique_ptr<OcrPlatform>>(std::move(platform));
    ocr = std::make_unique<OcrWin>(dir / "zelmo_app.ini", [shared] { return std::move(*shared); });
  }
  std::string read() { return ocr->image_to_text(dir / "image.png"); }
};

// One line made of a single word, wrapped as a list so that it can be passed to add().
OcrWordLines line(std::string text, double x, double y, double w = 100, double h = 20) {
  return {{OcrWord{std::move(text), x, y, w, h}}};
}

void add(OcrWordLines& to, const OcrWordLines& more) {
  to.insert(to.end(), more.begin(), more.end());
}

TEST(OcrWinAvailability, ReasonsAndStateByInstalledLanguages) {
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    bool available;
    std::string reason;
    std::string state;
  };
  const std::string system = ocr_system_name();
  const Case cases[] = {
      {"Japanese and English", {"en-US", "ja"}, true, "", "使えます（en-US, ja / Fake）"},
      {"English only",
       {"en-US"},
       false,
       "この PC の " + system + " には日本語の文字認識が入っていません（使えるのは en-US）。\n" +
           ocr_japanese_hint(),
       "使えます（日本語なし）（en-US / Fake）"},
      {"nothing installed",
       {},
       false,
       "この PC の " + system + " には、認識できる言語が入っていません。",
       "使えません: 認識できる言語がありません"},
      {"Japanese by its region tag", {"ja-JP"}, true, "", "使えます（ja-JP / Fake）"},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Set before the first call on the component, which is when the platform gets bound.
    rig.fake->tags = c.tags;
    EXPECT_EQ(rig.ocr->available(), c.available) << c.name;
    EXPECT_EQ(rig.ocr->unavailable_reason(), c.reason) << c.name;
    EXPECT_EQ(rig.ocr->state(), c.state) << c.name;
  }
}

// Six different calls share one failed binding: the queries answer with fallbacks, such as 4000
// for the largest dimension, while recognition throws with the kept text.
TEST(OcrWinAvailability, FailedBindingIsKeptAndNamed) {
  TempDir dir;
  int binds = 0;
  OcrWin ocr(dir / "zelmo_app.ini", [&binds]() -> std::unique_ptr<OcrPlatform> {
    ++binds;
    throw std::runtime_error("ClassNotRegistered: no OCR here");
  });
  EXPECT_FALSE(ocr.available());
  EXPECT_EQ(
      ocr.unavailable_reason(),
      "この実行ファイルには文字認識の部品が入っていません（ClassNotRegistered: no OCR here）。");
  EXPECT_EQ(ocr.state(), "使えません: ClassNotRegistered: no OCR here");
  EXPECT_TRUE(ocr.languages().empty());
  EXPECT_EQ(ocr.max_dimension(), 4000);
  // Written out instead of using EXPECT_THROW because the message itself, with the system name in
  // front, is compared.
  try {
    ocr.image_to_text(dir / "image.png");
    ADD_FAILURE() << "recognised without a platform";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              ocr_system_name() + " の文字認識を呼べません。\nClassNotRegistered: no OCR here");
  }
  EXPECT_EQ(binds, 1);  // never retried
}

// An int is thrown because it carries no what() text; the reason and the state each have their own
// wording for that.
TEST(OcrWinAvailability, FailureWithoutTextIsDetailUnknown) {
  TempDir dir;
  OcrWin ocr(dir / "zelmo_app.ini", []() -> std::unique_ptr<OcrPlatform> { throw 1; });
  EXPECT_EQ(ocr.unavailable_reason(),
            "この実行ファイルには文字認識の部品が入っていません（詳細不明）。");
  EXPECT_EQ(ocr.state(), "使えません: 部品が入っていません");
}

// en-US is preferred even when en-GB is listed first, and en-GB is taken when it is alone. Tags
// match regardless of case, but are returned as the platform spells them, as with JA-jp.
TEST(OcrWinTags, JapaneseAndEnglishPicks) {
  struct Case {
    std::vector<std::string> tags;
    std::optional<std::string> japanese, english;
  };
  const Case cases[] = {
      {{"en-GB", "en-US", "JA-jp"}, "JA-jp", "en-US"},
      {{"en-GB", "fr"}, std::nullopt, "en-GB"},
      {{"ja"}, "ja", std::nullopt},
      {{}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.fake->tags = c.tags;
    EXPECT_EQ(rig.ocr->japanese_tag(), c.japanese);
    EXPECT_EQ(rig.ocr->english_tag(), c.english);
  }
  Rig rig;
  rig.fake->cap = std::nullopt;
  EXPECT_EQ(rig.ocr->max_dimension(), 4000);
}

// The lower line is added first, so the expected text also proves that lines are sorted by
// position and not kept in engine order.
TEST(OcrWinRead, SmallImageWithoutEnglishIsReadWhole) {
  Rig rig;  // ocr_english = no
  add(rig.fake->page.lines, line("二行目", 10, 60));
  add(rig.fake->page.lines, line("一行目", 10, 10));
  EXPECT_EQ(rig.read(), "一行目\n二行目");
  ASSERT_EQ(rig.fake->log.bitmaps.size(), 1u);
  EXPECT_TRUE(rig.fake->log.bitmaps[0].whole);
  EXPECT_EQ(rig.fake->log.engines, std::vector<std::string>{"ja"});
  const OcrLast last = rig.ocr->last();
  EXPECT_EQ(last.zoom, 1.0);
  EXPECT_FALSE(last.english);
  EXPECT_EQ(last.bands, 1);
}

// The first line is mostly Latin, so the English reading at almost the same height (11 against 10)
// replaces it and corrects both "Tota1" and "l00". The second stays Japanese although the English
// engine saw "5E" there, and its two touching words are joined without a space.
TEST(OcrWinRead, EnglishPassReplacesMostlyLatinLines) {
  Rig rig("");  // ocr_english not set: on
  FakePage& page = rig.fake->page;
  page.lines = {{OcrWord{"Tota1", 10, 10, 60, 20}, OcrWord{":", 72, 10, 5, 20},
                 OcrWord{"l00", 80, 10, 40, 20}},
                {OcrWord{"請求", 10, 50, 40, 20}, OcrWord{"書", 50, 50, 20, 20}}};
  page.english = {{OcrWord{"Total:", 10, 11, 66, 20}, OcrWord{"100", 80, 11, 40, 20}},
                  {OcrWord{"5E", 10, 50, 40, 20}}};
  EXPECT_EQ(rig.read(), "Total: 100\n請求書");
  ASSERT_EQ(rig.fake->log.bitmaps.size(), 1u);  // one band for a small image
  EXPECT_FALSE(rig.fake->log.bitmaps[0].whole);
  EXPECT_EQ(rig.fake->log.english_calls, 1);
  const OcrLast last = rig.ocr->last();
  EXPECT_TRUE(last.english);
  EXPECT_EQ(last.bands, 1);
}

// Covers the setting's off words, its Japanese key and an explicit yes. In the last case the
// setting is on, but English is already the main language, so a second pass would add nothing.
TEST(OcrWinRead, EnglishPassLeftOutWhenTurnedOffOrWhenReadingEnglish) {
  struct Case {
    const char* ini;
    std::optional<std::string> tag;
    bool english;
  };
  const Case cases[] = {
      {"[settings]\nocr_english = しない\n", std::nullopt, false},
      {"[settings]\nOCR英語 = no\n", std::nullopt, false},
      {"[settings]\nocr_english = 0\n", std::nullopt, false},
      {"[settings]\nocr_english = はい\n", std::nullopt, true},
      {"", "en-US", false},
  };
  for (const Case& c : cases) {
    Rig rig(c.ini);
    add(rig.fake->page.lines, line("abc", 10, 10));
    rig.ocr->image_to_text(rig.dir / "image.png", c.tag);
    EXPECT_EQ(rig.ocr->last().english, c.english) << c.ini;
    // Only the main engine is made when the English pass is left out.
    EXPECT_EQ(rig.fake->log.engines.size(), c.english ? 2u : 1u) << c.ini;
  }
}

// With a cap of 10000 the first band takes 9999 rows. The next starts 300 rows before its end, at
// 9699, and runs 2301 rows to 12000. The lines at 9800 and 9900 lie in both bands and must still
// appear once and in order.
TEST(OcrWinRead, TallImageInTwoBandsKeepsEachOverlapLineOnce) {
  Rig rig;
  FakePage& page = rig.fake->page;
  page.width = 2000;
  page.height = 12000;
  for (int top : {100, 9800, 9900, 11900})
    add(page.lines, line("row" + std::to_string(top), 10, top));
  EXPECT_EQ(rig.read(), "row100\nrow9800\nrow9900\nrow11900");
  const auto& bitmaps = rig.fake->log.bitmaps;
  ASSERT_EQ(bitmaps.size(), 2u);
  EXPECT_EQ(bitmaps[0].top, 0);
  EXPECT_EQ(bitmaps[0].rows, 9999);
  EXPECT_EQ(bitmaps[1].top, 9699);
  EXPECT_EQ(bitmaps[1].rows, 2301);
  EXPECT_EQ(bitmaps[1].scaled_width, 2000);
  const OcrLast last = rig.ocr->last();
  EXPECT_EQ(last.bands, 2);
  EXPECT_EQ(last.zoom, 1.0);
}

// The width must fit 9999, one below the cap: 9999 / 12000 = 0.83325, and 3000 times that is
// 2499.75, cut to 2499. The reported zoom is rounded to 0.83.
TEST(OcrWinRead, WideImageScaledBelowTheCap) {
  Rig rig;
  rig.fake->page.width = 12000;
  rig.fake->page.height = 3000;
  rig.read();
  ASSERT_EQ(rig.fake->log.bitmaps.size(), 1u);
  EXPECT_EQ(rig.fake->log.bitmaps[0].scaled_width, 9999);
  EXPECT_EQ(rig.fake->log.bitmaps[0].scaled_height, 2499);
  EXPECT_EQ(rig.ocr->last().zoom, 0.83);
}

// The size 1600 x 1200 proves the route, since the fake's whole() can return nothing but the
// page's own 800 x 600.
TEST(OcrWinRead, EnlargementGoesThroughBands) {
  Rig rig;
  rig.ocr->image_to_text(rig.dir / "image.png", std::nullopt, 2.0);
  ASSERT_EQ(rig.fake->log.bitmaps.size(), 1u);
  EXPECT_EQ(rig.fake->log.bitmaps[0].scaled_width, 1600);
  EXPECT_EQ(rig.fake->log.bitmaps[0].scaled_height, 1200);
  EXPECT_EQ(rig.ocr->last().zoom, 2.0);
}

TEST(OcrWinRead, Failures) {
  // Returns the message so that it can be compared; when nothing is thrown, the placeholder text
  // makes the comparison fail.
  auto failure = [](Rig& rig, const std::string& file = "image.png") {
    try {
      rig.ocr->image_to_text(rig.dir / file);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("(no failure)");
  };
  {
    Rig rig;
    rig.fake->tags = {"en-US"};
    EXPECT_EQ(failure(rig), "この PC には日本語の文字認識が入っていません。");
  }
  {
    Rig rig;
    rig.fake->has_engines = false;
    add(rig.fake->page.lines, line("x", 0, 0));
    EXPECT_EQ(rig.read(), "x");  // the user's own languages stand in
    EXPECT_EQ(rig.fake->log.user_engines, 1);
  }
  {
    Rig rig;
    rig.fake->has_engines = false;
    rig.fake->user_engine = false;
    EXPECT_EQ(failure(rig), "OCR の仕組みを用意できませんでした。");
  }
  {
    Rig rig;
    rig.fake->cuts = false;
    // Twice the cap, so the image cannot be read without cutting.
    rig.fake->page.height = 20000;
    EXPECT_EQ(failure(rig), "画像を切り分けられませんでした。");
  }
  {
    Rig rig;
    EXPECT_EQ(failure(rig, "missing.png"), "no such file");  // the platform's own text
  }
}

// One component sees both versions of the file, which proves that neither value is cached. The
// second version uses the Japanese section and key names, and its factor of 8 is limited to 4.
TEST(OcrWinSettings, ScaleAndEnglishReadAfresh) {
  Rig rig("[settings]\nocr_scale = 2\n");
  EXPECT_EQ(rig.ocr->image_scale(), 2.0);
  EXPECT_TRUE(rig.ocr->english_enabled());
  write_bytes(rig.dir / "zelmo_app.ini", "[設定]\nOCR拡大率 = 8\nOCR英語 = しない\n");
  EXPECT_EQ(rig.ocr->image_scale(), 4.0);
  EXPECT_FALSE(rig.ocr->english_enabled());
}

}  // namespace
}  // namespace zelmo
