// The kinds of file, the speed table's file (its exact text, the member by
// member reading, the half-and-half learning) and the kind of one file.
#include "search/grep_speed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Positions rather than GrepKind values, because an enum class does not convert to an array index
// by itself. They must follow the enum's order, since the same numbers index GrepSpeed, GrepTotals
// and the list passed to speed_file.
constexpr std::size_t TEXT = 0, BOOK = 1, PDF = 2, IMG_NEW = 3, IMG_CACHED = 4;

// The speed file as the program writes it, numbers in the order of the kinds.
std::string speed_file(const std::vector<std::string>& numbers) {
  // The keys are spelled out here instead of taken from kind_key, so a changed key makes the tests
  // fail rather than change both sides. More than five numbers would read past this array.
  const char* keys[] = {"text", "book", "pdf", "img_new", "img_cached"};
  std::string text = "{\r\n";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += std::string(" \"") + keys[i] + "\": " + numbers[i];
    // The comma goes after each member but the last; line ends are CR LF throughout, so
    // comparisons must be made on raw bytes.
    text += i + 1 < numbers.size() ? ",\r\n" : "\r\n";
  }
  return text + "}\r\n";
}

// The other kinds stay at zero files, which a save must treat as nothing learned: their old values
// have to come back unchanged, not halved.
GrepTotals totals_of(std::size_t kind, double seconds, std::int64_t files) {
  GrepTotals totals{};
  totals[kind] = {seconds, files};
  return totals;
}

TEST(GrepKinds, KeysAndLabelsInTheFixedOrder) {
  struct Case {
    GrepKind kind;
    std::string key;
    std::string label;
  };
  const Case cases[] = {
      {GrepKind::text, "text", "テキスト"},
      {GrepKind::book, "book", "Excel"},
      {GrepKind::pdf, "pdf", "PDF"},
      {GrepKind::img_new, "img_new", "画像（初めて読む）"},
      {GrepKind::img_cached, "img_cached", "画像（読み取り済み）"},
  };
  // One index walks both arrays, so this also pins the order of GREP_KINDS. A new kind needs a row
  // in the cases above, or the loop reads past them.
  for (std::size_t i = 0; i < GREP_KIND_COUNT; ++i) {
    EXPECT_EQ(GREP_KINDS[i], cases[i].kind);
    EXPECT_EQ(kind_key(cases[i].kind), cases[i].key);
    EXPECT_EQ(kind_label(cases[i].kind), cases[i].label);
  }
}

TEST(GrepSpeedFile, LivesInTheProgramFolder) {
  TempDir dir;
  AppContext ctx(dir.path());
  EXPECT_EQ(grep_speed_path(ctx), dir / "zelmo_grep_speed.json");
}

TEST(GrepSpeedFile, MissingFileGivesTheBuiltInValues) {
  TempDir dir;
  EXPECT_EQ(grep_speed_load(dir / "zelmo_grep_speed.json"), GREP_SPEED_DEFAULT);
}

TEST(GrepSpeedFile, SaveBlendsHalfAndHalfAndWritesTheExactText) {
  TempDir dir;
  const fs::path file = dir / "zelmo_grep_speed.json";
  // 3 seconds over 100 text files: 0.01 × 0.5 + 0.03 × 0.5.
  grep_speed_save(file, totals_of(TEXT, 3.0, 100));
  // A whole number keeps its decimal, so 4.0 is expected as "4.0" and not "4".
  EXPECT_EQ(read_bytes(file), speed_file({"0.02", "0.4", "0.4", "4.0", "0.01"}));
  // The save may leave nothing else in the folder, such as a helper file.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"zelmo_grep_speed.json"}));
  GrepSpeed expected = GREP_SPEED_DEFAULT;
  expected[TEXT] = 0.02;
  // The doubles are compared exactly: the text "0.02" has to read back as the very value of the
  // literal.
  EXPECT_EQ(grep_speed_load(file), expected);
}

TEST(GrepSpeedFile, BlendedValuesAreRoundedToFourDecimals) {
  struct Case {
    std::size_t kind;
    double seconds;
    std::int64_t files;
    std::string written;
  };
  // The new value is half the old one plus half of seconds / files, then rounded. For the first
  // row that is 4.0 / 2 + 12.3456789 / 2 = 8.17283945, written as 8.1728. Zero seconds over seven
  // files is still a measurement, unlike zero files.
  const Case cases[] = {
      {IMG_NEW, 12.3456789, 1, "8.1728"},  // 2.0 + 6.17283945
      {BOOK, 0.123, 1, "0.2615"},          // 0.2 + 0.0615
      {PDF, 0.0, 7, "0.2"},                // a fast kind halves the old value
      {IMG_CACHED, 0.00001, 1, "0.005"},   // 0.005005 → four decimals
      {TEXT, 1990.0, 1, "995.005"},
      {BOOK, 3.0, 4, "0.575"},  // the mean counts every file: (0.4 + 0.75) / 2
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that every blend starts from the built-in values and not
    // from the case before.
    TempDir dir;
    const fs::path file = dir / "zelmo_grep_speed.json";
    grep_speed_save(file, totals_of(c.kind, c.seconds, c.files));
    std::vector<std::string> numbers = {"0.01", "0.4", "0.4", "4.0", "0.01"};
    numbers[c.kind] = c.written;
    EXPECT_EQ(read_bytes(file), speed_file(numbers)) << c.written;
  }
}

TEST(GrepSpeedFile, EachSaveBlendsWithWhatTheFileHoldsThen) {
  TempDir dir;
  const fs::path file = dir / "zelmo_grep_speed.json";
  grep_speed_save(file, totals_of(IMG_NEW, 12.3456789, 1));  // 8.1728
  GrepTotals both{};
  both[IMG_NEW] = {0.0, 2};
  both[TEXT] = {0.0, 10};
  grep_speed_save(file, both);
  // Blended twice: img_new goes from 4.0 to 8.1728 and then, with a mean of 0, to 4.0864. Text
  // halves from 0.01 to 0.005, and the kinds without files keep their values.
  EXPECT_EQ(read_bytes(file), speed_file({"0.005", "0.4", "0.4", "4.0864", "0.01"}));
  // A search that took up no file of any kind rewrites the table unchanged.
  grep_speed_save(file, GrepTotals{});
  EXPECT_EQ(read_bytes(file), speed_file({"0.005", "0.4", "0.4", "4.0864", "0.01"}));
}

TEST(GrepSpeedFile, MembersAreTakenOneByOne) {
  // Each of these is valid JSON but no usable number of seconds. The tiny negative one shows that
  // the sign counts even close to zero.
  const std::string values[] = {"-1", "\"0.5\"", "null", "true", "[1]", "{\"x\": 1}", "-0.0001"};
  for (const std::string& pdf : values) {
    TempDir dir;
    const fs::path file = dir / "zelmo_grep_speed.json";
    write_bytes(file, "{\"text\": 0.5, \"book\": 2, \"pdf\": " + pdf +
                          ", \"img_new\": 0, \"img_cached\": 1e-3, \"other\": 9}");
    // Only pdf falls back to its built-in 0.4. Its neighbours are kept, whether written as an
    // integer, a zero or with an exponent, and the unknown member is passed over.
    const GrepSpeed expected = {0.5, 2.0, 0.4, 0.0, 0.001};
    EXPECT_EQ(grep_speed_load(file), expected) << pdf;
  }
}

TEST(GrepSpeedFile, FileNotAnObjectGivesTheBuiltInValues) {
  const std::string files[] = {
      "",
      "[0.5, 0.5]",
      "0.5",
      "\"text\"",
      "{\"text\": 0.5",                    // cut short
      "{\"text\": 0.5} trailing",          // more after the object
      "{\"text\": 0.5, \"x\": \"\xFF\"}",  // not UTF-8
  };
  // Where a text member is present it holds 0.5, not the built-in 0.01, so a partly accepted file
  // would show up in the comparison.
  for (const std::string& bytes : files) {
    TempDir dir;
    const fs::path file = dir / "zelmo_grep_speed.json";
    write_bytes(file, bytes);
    EXPECT_EQ(grep_speed_load(file), GREP_SPEED_DEFAULT) << bytes;
  }
}

TEST(GrepSpeedFile, ByteOrderMarkMakesTheWholeFileIgnored) {
  TempDir dir;
  const fs::path file = dir / "zelmo_grep_speed.json";
  // Every value differs from its built-in one, so reading even a single member past the mark would
  // be noticed.
  write_bytes(file, "\xEF\xBB\xBF" + speed_file({"1.0", "1.0", "1.0", "1.0", "1.0"}));
  EXPECT_EQ(grep_speed_load(file), GREP_SPEED_DEFAULT);
  // The next search writes the built-in values blended with its own times.
  grep_speed_save(file, totals_of(TEXT, 3.0, 100));
  EXPECT_EQ(read_bytes(file), speed_file({"0.02", "0.4", "0.4", "4.0", "0.01"}));
}

TEST(GrepSpeedFile, FailedWriteIsIgnored) {
  TempDir dir;
  const fs::path file = dir / "no such folder" / "zelmo_grep_speed.json";
  EXPECT_NO_THROW(grep_speed_save(file, totals_of(TEXT, 3.0, 100)));
  // The missing parent folder must not be created on the way.
  EXPECT_FALSE(fs::exists(file.parent_path()));
  // A folder where the file should be cannot be replaced either.
  fs::create_directory(dir / "zelmo_grep_speed.json");
  EXPECT_NO_THROW(grep_speed_save(dir / "zelmo_grep_speed.json", totals_of(TEXT, 3.0, 100)));
  EXPECT_TRUE(fs::is_directory(dir / "zelmo_grep_speed.json"));
}

TEST(GrepKindOfFile, ByTheLowerCasedPath) {
  const std::vector<std::string> images = {".png", ".jpg"};
  struct Case {
    std::string path;
    std::vector<std::string> img_exts;
    GrepKind kind;
  };
  // Only the last extension decides, in any letter case; .xls counts as text, unlike .xlsx and
  // .xlsm.
  const Case cases[] = {
      {"a/b.txt", images, GrepKind::text},
      {"a/b", images, GrepKind::text},
      {"a/b.xlsx", images, GrepKind::book},
      {"a/B.XLSM", images, GrepKind::book},
      {"a/b.xls", images, GrepKind::text},
      {"a/b.Pdf", images, GrepKind::pdf},
      {"a/b.pdf.txt", images, GrepKind::text},
      {"a/スキャン.PNG", images, GrepKind::img_new},
      {"a/b.jpg", images, GrepKind::img_new},
      {"a/b.png", {}, GrepKind::text},           // images not searched
      {"a/b.pdf", {".pdf"}, GrepKind::img_new},  // image extensions come first
  };
  for (const Case& c : cases) {
    // With a null ocr an image comes out as img_new, so img_cached is not reached by these cases.
    EXPECT_EQ(grep_kind(c.path, nullptr, c.img_exts), c.kind) << c.path;
  }
}

}  // namespace
}  // namespace zelmo
