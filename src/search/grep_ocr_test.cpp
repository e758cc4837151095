// The image text cache of one search: which entries are valid, what the text
// of an image is when nothing can be recognised, and the kind it gives a file.
#include "ocr/grep_ocr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/file_io.h"
#include "common/paths.h"
#include "common/text.h"
#include "files/file_times.h"
#include "search/grep_speed.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr std::int64_t STAMP_SEC = 1700000000;
// Only the size of these bytes matters, because nothing in these tests decodes the image.
const std::string IMAGE_BYTES = "not really a picture";

// The cache key of a file: its path as the system compares paths.
std::string key_of(const fs::path& file) {
  // On Windows the key is in lower case. The capital in "Scan 1.png" makes that difference show.
  std::string text = path_to_utf8(file);
  return NATIVE_PATH_STYLE == PathStyle::windows ? to_lower(text) : text;
}

// Keeps the program's folder, where the cache file lies, apart from the folder of the image. `ctx`
// and `image` are built from the two folders, so they have to be declared after them.
struct Fixture {
  TempDir here;
  TempDir images;
  AppContext ctx{here.path()};
  fs::path image = images / "Scan 1.png";

  Fixture() {
    write_bytes(image, IMAGE_BYTES);
    // A fraction of a second: the cache keeps whole seconds.
    std::error_code ec;
    // The time is 0.7 seconds past STAMP_SEC. An implementation that rounded instead of dropping
    // the fraction would arrive at the next second and fail the tests.
    EXPECT_TRUE(set_modification_time(image, FileTime{STAMP_SEC * 1'000'000'000 + 700'000'000}, ec))
        << ec.message();
  }
  fs::path cache_file() const { return here / "grep_ocr_cache.json"; }
  void write_cache(const json& cache) const { write_bytes(cache_file(), cache.dump()); }
  // An entry that is valid for the image exactly as the constructor left it.
  json entry(const std::string& text) const {
    return {{"size", static_cast<std::int64_t>(IMAGE_BYTES.size())},
            {"mtime", STAMP_SEC},
            {"text", text}};
  }
};

TEST(GrepOcrCache, ValidEntryNeedsTheSameSizeAndWholeSeconds) {
  struct Case {
    const char* what;
    json entry;
    bool valid;
  };
  const std::int64_t size = static_cast<std::int64_t>(IMAGE_BYTES.size());
  // Size and time decide alone: an entry without text is valid. Numbers are compared by value, so
  // decimals pass, while digits in a string do not. A missing field or an entry of another shape
  // makes it invalid without an error.
  const Case cases[] = {
      {"same size and second", {{"size", size}, {"mtime", STAMP_SEC}, {"text", "a"}}, true},
      {"no text", {{"size", size}, {"mtime", STAMP_SEC}}, true},
      {"numbers written as decimals", {{"size", double(size)}, {"mtime", double(STAMP_SEC)}}, true},
      {"other size", {{"size", size + 1}, {"mtime", STAMP_SEC}, {"text", "a"}}, false},
      {"next second", {{"size", size}, {"mtime", STAMP_SEC + 1}, {"text", "a"}}, false},
      {"second rounded up", {{"size", size}, {"mtime", STAMP_SEC + 1}}, false},
      {"size as text", {{"size", std::to_string(size)}, {"mtime", STAMP_SEC}}, false},
      {"no mtime", {{"size", size}, {"text", "a"}}, false},
      {"not an object", json::array({size, STAMP_SEC}), false},
      {"only text", "a", false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.write_cache({{key_of(f.image), c.entry}});
    GrepOcr ocr(f.ctx, Settings{}, no_ocr_component);
    EXPECT_EQ(ocr.has_cache(path_to_utf8(f.image)), c.valid) << c.what;
  }
}

TEST(GrepOcrCache, UnusableCacheFileIsAnEmptyCache) {
  // An empty file, a list, broken JSON, a bare string, and a list after a byte order mark: none of
  // them is an object of entries.
  const std::string files[] = {"", "[]", "{\"a\": ", "\"text\"", "\xEF\xBB\xBF[1]"};
  for (const std::string& bytes : files) {
    Fixture f;
    write_bytes(f.cache_file(), bytes);
    GrepOcr ocr(f.ctx, Settings{}, no_ocr_component);
    EXPECT_FALSE(ocr.has_cache(path_to_utf8(f.image))) << bytes;
    // Without an entry the text would have to be recognised, and with no component that ends in an
    // exception.
    EXPECT_THROW(ocr.raw_text(path_to_utf8(f.image)), std::runtime_error) << bytes;
    // Nothing was recognised, so nothing is written back.
    ocr.save();
    // The unusable file stays byte for byte as it was; save does not replace it with an empty
    // cache.
    EXPECT_EQ(read_bytes(f.cache_file()), bytes);
  }
}

TEST(GrepOcrCache, SameImageByAnotherWayOfWritingItsPath) {
  Fixture f;
  f.write_cache({{key_of(f.image), f.entry("見積書")}});
  // The folder has to exist, because some systems resolve "sub/.." by really visiting `sub`.
  fs::create_directory(f.images / "sub");
  std::vector<std::string> ways = {
      path_to_utf8(f.images.path()) + "/./Scan 1.png",
      path_to_utf8(f.images.path()) + "/sub/../Scan 1.png",
  };
  // Only Windows treats another letter case or forward slashes as the same path.
  if (NATIVE_PATH_STYLE == PathStyle::windows) {
    ways.push_back(to_lower(path_to_utf8(f.image)));
    ways.push_back(replace_all(path_to_utf8(f.image), "\\", "/"));
  }
  GrepOcr ocr(f.ctx, Settings{}, no_ocr_component);
  for (const std::string& way : ways) {
    EXPECT_TRUE(ocr.has_cache(way)) << way;
    EXPECT_EQ(ocr.raw_text(way), "見積書") << way;
  }
}

TEST(GrepOcrCache, ChangedOrMissingImageHasNoValidEntry) {
  Fixture f;
  f.write_cache({{key_of(f.image), f.entry("a")}});
  GrepOcr ocr(f.ctx, Settings{}, no_ocr_component);
  ASSERT_TRUE(ocr.has_cache(path_to_utf8(f.image)));
  // Touched: same size, new modification time.
  std::error_code ec;
  ASSERT_TRUE(set_modification_time(f.image, FileTime{(STAMP_SEC + 60) * 1'000'000'000}, ec));
  // The same object gave the opposite answer a moment ago, so the image is looked up on disk at
  // each call and not remembered.
  EXPECT_FALSE(ocr.has_cache(path_to_utf8(f.image)));
  ASSERT_TRUE(fs::remove(f.image));
  EXPECT_FALSE(ocr.has_cache(path_to_utf8(f.image)));
  // A path that leads to no file is answered with false and does not throw.
  EXPECT_FALSE(ocr.has_cache(""));
}

TEST(GrepOcrText, CachedTextWithoutRecognition) {
  Fixture f;
  const fs::path other = f.images / "other.png";
  write_bytes(other, "x");
  f.write_cache({{key_of(f.image), f.entry("一行目\n二行目")}});
  GrepOcr ocr(f.ctx, Settings{}, no_ocr_component);
  EXPECT_EQ(ocr.raw_text(path_to_utf8(f.image)), "一行目\n二行目");
  EXPECT_EQ(ocr.text(path_to_utf8(f.image)), "一行目\n二行目");
  // One image exists without an entry, the other does not exist at all. Both end in the same
  // message.
  for (const fs::path& image : {other, f.images / "missing.png"}) {
    try {
      ocr.text(path_to_utf8(image));
      ADD_FAILURE() << "text of an image never read: " << image;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), OCR_UNAVAILABLE);
    }
  }
  // Text taken from the cache does not count as newly recognised.
  EXPECT_EQ(ocr.new_count(), 0);
  ocr.save();
  // With nothing new, save leaves the file as it was, and no ".new" file stays beside it.
  EXPECT_EQ(read_bytes(f.cache_file()),
            json({{key_of(f.image), f.entry("一行目\n二行目")}}).dump());
  EXPECT_FALSE(fs::exists(f.here / "grep_ocr_cache.json.new"));
}

TEST(GrepOcrCheck, NoComponentInThisBuild) {
  Fixture f;
  GrepOcr ocr(f.ctx, Settings{}, no_ocr_component);
  // The reason is empty until check has run. Asking again gives the same answer and the same
  // reason.
  EXPECT_EQ(ocr.why(), "");
  EXPECT_FALSE(ocr.check());
  EXPECT_EQ(ocr.why(), "zelmo_ocr が見つからない");
  EXPECT_FALSE(ocr.check());
  EXPECT_EQ(ocr.why(), "zelmo_ocr が見つからない");
}

TEST(GrepOcrKind, ImageWithAValidEntryCountsAsRead) {
  Fixture f;
  f.write_cache({{key_of(f.image), f.entry("a")}});
  const std::vector<std::string> images = {".png"};
  const std::string path = path_to_utf8(f.image);
  GrepOcr ocr(f.ctx, Settings{}, no_ocr_component);
  EXPECT_EQ(grep_kind(path, &ocr, images), GrepKind::img_cached);
  // Without a cache to ask, even an image that has an entry counts as new.
  EXPECT_EQ(grep_kind(path, nullptr, images), GrepKind::img_new);
  // This file does not exist; the kind then follows from the extension alone.
  EXPECT_EQ(grep_kind(path_to_utf8(f.images / "new.png"), &ocr, images), GrepKind::img_new);
  // Modified after it was read: read afresh.
  write_bytes(f.image, IMAGE_BYTES + "!");
  // One more byte changes the size, so the entry no longer fits, and the same object notices it.
  EXPECT_EQ(grep_kind(path, &ocr, images), GrepKind::img_new);
}

}  // namespace
}  // namespace zelmo
