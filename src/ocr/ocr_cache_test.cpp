// The cache file: keys as the system compares paths, the exact one-line
// layout, what counts as a usable file, whole-second stamps and writes that
// never leave half a cache.
#include "ocr/ocr_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "files/file_times.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(OcrCacheKey, SamePlaceSameKey) {
  struct Case {
    const char* path;
    PathStyle style;
    const char* want;
  };
  // The "." and ".." parts are resolved in the text alone, since none of these files exist. The
  // Windows style lowers letters and keeps the leading double backslash of a share; the POSIX
  // style leaves the letter case as it is.
  const Case cases[] = {
      {"D:\\Scan\\a.png", PathStyle::windows, "d:\\scan\\a.png"},
      {"d:/SCAN/A.PNG", PathStyle::windows, "d:\\scan\\a.png"},
      {"D:\\Scan\\.\\sub\\..\\a.png", PathStyle::windows, "d:\\scan\\a.png"},
      {"\\\\Srv\\Share\\見積\\B.jpg", PathStyle::windows, "\\\\srv\\share\\見積\\b.jpg"},
      {"/home/Scan/./x/../A.png", PathStyle::posix, "/home/Scan/A.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(ocr_cache_key(c.path, c.style), c.want) << c.path;
}

TEST(OcrCacheFile, OneCompactLineInTheOrderEntriesWereAdded) {
  json cache = json::object();
  cache["d:\\scan\\a.png"] = ocr_entry({52311, 1700000000}, "見積書\n合計 \"1\"");
  cache["d:\\scan\\b.png"] = ocr_entry({7, 1600000000}, "");
  // A replaced entry keeps its place.
  cache["d:\\scan\\a.png"] = ocr_entry({52312, 1700000001}, "請求書");
  // The expected bytes need a JSON type that keeps insertion order. Sorted members would put mtime
  // before size.
  EXPECT_EQ(ocr_cache_dump(cache),
            "{\"d:\\\\scan\\\\a.png\": {\"size\": 52312, \"mtime\": 1700000001, \"text\": "
            "\"請求書\"}, \"d:\\\\scan\\\\b.png\": {\"size\": 7, \"mtime\": 1600000000, "
            "\"text\": \"\"}}");
  EXPECT_EQ(ocr_cache_parse(ocr_cache_dump(cache)), cache);
  const json quoted = {{"k", ocr_entry({1, 2}, "a\nb\"c")}};
  EXPECT_EQ(ocr_cache_dump(quoted),
            "{\"k\": {\"size\": 1, \"mtime\": 2, \"text\": \"a\\nb\\\"c\"}}");
  EXPECT_EQ(ocr_cache_dump(json::object()), "{}");
}

TEST(OcrCacheFile, AnythingButAnObjectIsAnEmptyCache) {
  // Empty input, a wrong type at the top, an object cut off in the middle, and a good object
  // spoilt by the byte order mark before it.
  const std::string unusable[] = {
      "", "[]", "{\"a\": ", "\"text\"", "12", "\xEF\xBB\xBF{\"a\": {}}"};
  for (const std::string& bytes : unusable)
    EXPECT_EQ(ocr_cache_parse(bytes), json::object()) << bytes;
  EXPECT_EQ(ocr_cache_parse("{\"a\": 1}"), json({{"a", 1}}));
  TempDir dir;
  EXPECT_EQ(ocr_cache_load(dir / "missing.json"), json::object());
  // A folder in place of the file makes the read fail, and that too has to end as an empty cache.
  EXPECT_EQ(ocr_cache_load(dir.path()), json::object());
}

TEST(OcrCacheFile, WritesGoThroughATemporaryFileAndOneRename) {
  TempDir dir;
  const fs::path file = dir / "grep_ocr_cache.json";
  const fs::path fresh = dir / "grep_ocr_cache.json.new";
  const json first = {{"a", ocr_entry({1, 2}, "一")}};
  // What a crash in the middle of an earlier write left beside the cache.
  write_bytes(file, ocr_cache_dump(first));
  // Loading looks only at the real file, so this half-written one does no harm, and the next save
  // replaces it.
  write_bytes(fresh, "{\"half\": ");
  EXPECT_EQ(ocr_cache_load(file), first);
  const json second = {{"a", ocr_entry({1, 2}, "一")}, {"b", ocr_entry({3, 4}, "二")}};
  ocr_cache_save(file, second);
  EXPECT_EQ(read_bytes(file), ocr_cache_dump(second));
  // The rename used up the temporary file, so the cache is alone in the folder.
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"grep_ocr_cache.json"});

  // The temporary file cannot be written: the cache stays as it was.
  fs::create_directory(fresh);
  // The folder created above blocks the temporary file, so the save fails before the rename.
  EXPECT_THROW(ocr_cache_save(file, first), std::runtime_error);
  EXPECT_EQ(read_bytes(file), ocr_cache_dump(second));
}

TEST(ImageStamp, SizeAndWholeSecondsOfTheModificationTime) {
  TempDir dir;
  const fs::path image = dir / "Scan 1.png";
  write_bytes(image, "12345");
  struct Case {
    std::int64_t ns;
    std::int64_t mtime;
  };
  // The last time is 100 ns short of second 1700000001. Rounding would give 1700000001, while
  // cutting gives 1700000000.
  const Case cases[] = {
      {1700000000LL * 1'000'000'000 + 700'000'000, 1700000000},
      {1700000000LL * 1'000'000'000, 1700000000},
      {1700000001LL * 1'000'000'000 - 100, 1700000000},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    ASSERT_TRUE(set_modification_time(image, FileTime{c.ns}, ec)) << ec.message();
    const std::optional<ImageStamp> stamp = image_stamp(path_to_utf8(image));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, 5);
    EXPECT_EQ(stamp->mtime, c.mtime) << c.ns;
    // An entry built from a stamp has to be valid for an equal stamp, whatever its text.
    EXPECT_TRUE(ocr_entry_valid(ocr_entry(*stamp, "x"), ImageStamp{5, c.mtime}));
  }
  // Without a stamp there is nothing to compare an entry with, so a missing file gives no value
  // instead of zeros.
  EXPECT_FALSE(image_stamp(path_to_utf8(dir / "missing.png")));
}

}  // namespace
}  // namespace zelmo
