/*
 * Checks the saved copy from the Base64 decoder up to whole report folders. The small functions
 * are tested with tables of cases, while store_copy and _prune run against a temporary folder
 * whose contents are then read back. The expected notes are compared word for word, so a changed
 * message in the store needs a change here too.
 */
#include "feedback/feedback_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base64.h"
#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// A multiple of this lets the size tests land exactly on the limits or well past them.
constexpr std::size_t MIB = 1024 * 1024;
// Shaped as store_copy expects it; passing it in keeps the folder names independent of the clock.
const char* STAMP = "20261102_123559";

// A record as the form sends it. `size` counts the decoded bytes, which is what the limits are
// applied to, not the longer Base64 text.
json image(const std::string& name, std::size_t size) {
  return {{"name", name},
          {"data", "data:image/png;base64," + base64_encode(std::string(size, 'x'))}};
}

// Names on disk, with the number prefix; the `name` member of StoredImage has none.
std::vector<std::string> stored_names(const StoreResult& r) {
  std::vector<std::string> names;
  for (const StoredImage& i : r.images) names.push_back(path_to_utf8(i.path.filename()));
  return names;
}

// Line breaks, blanks and stray signs are skipped before the length is checked. The refused cases
// differ: "aGVsbG8" has 7 characters and no fill, "aGVsbA=" has 6 + 1, "aGVsbG8==" has 7 + 2, and
// "aGVs=bG8" goes on after its fill.
TEST(FeedbackStore, Base64AsBrowsersWriteIt) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  for (const Case& c :
       {Case{"aGVsbG8=", "hello"}, Case{"aGVs\r\nbG8 =", "hello"}, Case{"aG!V*sbG8=", "hello"},
        Case{"aGVsbA==", "hell"}, Case{"", ""}, Case{"aGVsbG8", std::nullopt},
        Case{"aGVsbA=", std::nullopt}, Case{"aGVsbG8==", std::nullopt},
        Case{"aGVs=bG8", std::nullopt}, Case{"a", std::nullopt}}) {
    EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
  }
}

// "aGk=" is "hi", so each case checks the bytes with one value while name and type vary. The type
// comes from the record, then the data URL, then the extension, with PNG as the last resort.
TEST(FeedbackStore, ImageRecordNamesAndTypes) {
  struct Case {
    const char* label;
    json record;
    std::string name;
    std::string mime;
  };
  const std::vector<Case> cases = {
      {"data URL type",
       {{"name", "a.bin"}, {"data", "data:image/gif;base64,aGk="}},
       "a.bin",
       "image/gif"},
      {"mime member wins",
       {{"name", "a"}, {"mime", "image/webp"}, {"data", "data:image/gif;base64,aGk="}},
       "a",
       "image/webp"},
      {"type from extension",
       {{"name", " Shot.JPEG "}, {"data", "aGk="}},
       "Shot.JPEG",
       "image/jpeg"},
      {"unknown extension", {{"name", "x.tiff"}, {"data", "aGk="}}, "x.tiff", "image/png"},
      {"no name", {{"data", "aGk="}}, "image.png", "image/png"},
      {"separators and runs",
       {{"name", "..\\..\\a/b::c\r\n.png"}, {"data", "aGk="}},
       ".._.._a_b_c_.png",
       "image/png"},
      {"only refused characters", {{"name", "  "}, {"data", "aGk="}}, "image.png", "image/png"},
  };
  for (const Case& c : cases) {
    auto decoded = _decode_image(c.record);
    // Must stop the test on failure, since the next lines dereference the result.
    ASSERT_TRUE(decoded) << c.label;
    EXPECT_EQ(decoded->name, c.name) << c.label;
    EXPECT_EQ(decoded->mime, c.mime) << c.label;
    EXPECT_EQ(decoded->bytes, "hi") << c.label;
  }
  // Without its fill the same text has 3 characters, not a multiple of four, so nothing is
  // returned.
  EXPECT_FALSE(_decode_image({{"data", "aGk"}}));
}

// Blanks and refused characters vanish from the kind, and each "\n" gains a "\r", including the
// two that separate subject and body. The last check also proves that the write leaves no other
// file behind.
TEST(FeedbackStore, CopyHoldsSubjectAndBodyWithCrLf) {
  TempDir dir;
  StoreResult r =
      store_copy(dir.path(), {{"kind", " 不 具/合?"}}, "件名", "一行目\n二行目\n", STAMP);
  EXPECT_EQ(r.folder, dir / "20261102_123559_不具合");
  EXPECT_TRUE(r.notes.empty());
  EXPECT_EQ(read_bytes(r.folder / path_from_utf8("本文.txt")), "件名\r\n\r\n一行目\r\n二行目\r\n");
  EXPECT_EQ(names_in(r.folder), std::set<std::string>{"本文.txt"});
}

// A kind that is emptied by the filter and one that is absent must end in the same folder name.
TEST(FeedbackStore, KindOfOnlyRefusedCharactersIsReport) {
  TempDir dir;
  EXPECT_EQ(store_copy(dir.path(), {{"kind", " :*? "}}, "s", "b", STAMP).folder,
            dir / "20261102_123559_報告");
  EXPECT_EQ(store_copy(dir.path(), json::object(), "s", "b", STAMP).folder,
            dir / "20261102_123559_報告");
}

// big.png is over the 8 MiB limit for one picture and adds nothing to the total, yet it uses up
// number 01. The next three reach 18 MiB; d.png would make 24, over the limit of 20, so the loop
// ends there. e.png has one byte and would fit, but comes after the stop and gets no note of its
// own.
TEST(FeedbackStore, SizeLimitsPerImageAndInTotal) {
  TempDir dir;
  json payload = {{"kind", "不具合"},
                  {"images",
                   {image("big.png", 9 * MIB), image("a.png", 6 * MIB), image("b.png", 6 * MIB),
                    image("c.png", 6 * MIB), image("d.png", 6 * MIB), image("e.png", 1)}}};
  StoreResult r = store_copy(dir.path(), payload, "s", "b", STAMP);
  EXPECT_EQ(stored_names(r), (std::vector<std::string>{"02_a.png", "03_b.png", "04_c.png"}));
  EXPECT_EQ(r.notes, (std::vector<std::string>{"big.png は大きすぎるので外しました",
                                               "d.png 以降は合計が大きすぎるので外しました"}));
  EXPECT_EQ(fs::file_size(r.images[0].path), 6 * MIB);
  EXPECT_EQ(r.images[0].name, "a.png");
  EXPECT_EQ(r.images[0].mime, "image/png");
  EXPECT_EQ(names_in(r.folder),
            (std::set<std::string>{"本文.txt", "02_a.png", "03_b.png", "04_c.png"}));
}

// Both comparisons are strict: 8 MiB passes for one picture, and 8 + 8 + 4 fills the total of 20
// exactly.
TEST(FeedbackStore, ExactlyTheLimitsAreKept) {
  TempDir dir;
  json payload = {
      {"images", {image("a.png", 8 * MIB), image("b.png", 8 * MIB), image("c.png", 4 * MIB)}}};
  StoreResult r = store_copy(dir.path(), payload, "s", "b", STAMP);
  EXPECT_EQ(stored_names(r), (std::vector<std::string>{"01_a.png", "02_b.png", "03_c.png"}));
  EXPECT_TRUE(r.notes.empty());
}

TEST(FeedbackStore, UnreadableAndEmptyImagesAndNumbering) {
  TempDir dir;
  // "###=" leaves one fill sign and no data, a length of 1, so it is unreadable and gets a note.
  // Empty data decodes to no bytes and is skipped silently.
  json images =
      json::array({{{"name", "bad.png"}, {"data", "###="}}, {{"name", "empty.png"}, {"data", ""}}});
  // Eight equal names do not overwrite each other, because the number in front differs. The two
  // skipped records hold 1 and 2, so these run from 03 to 10.
  for (int i = 0; i < 8; ++i) images.push_back(image("p.png", 1));
  StoreResult r = store_copy(dir.path(), {{"images", images}}, "s", "b", STAMP);
  EXPECT_EQ(r.notes, std::vector<std::string>{"画像 1 を読み取れませんでした"});
  ASSERT_EQ(r.images.size(), 8u);
  EXPECT_EQ(path_to_utf8(r.images.front().path.filename()), "03_p.png");
  EXPECT_EQ(path_to_utf8(r.images.back().path.filename()), "10_p.png");
}

TEST(FeedbackStore, FolderThatCannotBeMadeGivesOneNoteAndNothingElse) {
  TempDir dir;
  // A plain file where the parent folder should be makes creating the copy's folder fail.
  write_bytes(dir / "file", "not a folder");
  StoreResult r = store_copy(dir / "file", {{"images", {image("a.png", 1)}}}, "s", "b", STAMP);
  EXPECT_TRUE(r.folder.empty());
  EXPECT_TRUE(r.images.empty());
  EXPECT_EQ(r.notes, std::vector<std::string>{"控えを残せませんでした"});
  EXPECT_EQ(read_bytes(dir / "file"), "not a folder");
}

// Thirty copies plus the new one make 31, one more than is kept, so just the oldest goes.
TEST(FeedbackStore, PruningKeepsTheNewestCopiesAndLeavesOtherEntries) {
  TempDir dir;
  for (int day = 1; day <= 30; ++day) {
    std::string stamp =
        "202611" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "_090000";
    fs::create_directories(dir / (stamp + "_x"));
    // Puts something inside, so the removal has to work on folders that are not empty.
    write_bytes(dir / (stamp + "_x") / "f.png", "x");
  }
  fs::create_directories(dir / "00000000_000000");  // no kind: not a copy
  fs::create_directories(dir / "mine");
  // The name fits the copy pattern and would sort as the oldest; only the folder test in _prune
  // spares it.
  write_bytes(dir / "19990101_000000_note.txt", "a file, not a copy");
  StoreResult r = store_copy(dir.path(), {{"kind", "要望"}}, "s", "b", "20261231_235959");
  EXPECT_FALSE(fs::exists(dir / "20261101_090000_x"));
  EXPECT_TRUE(fs::exists(dir / "20261102_090000_x"));
  EXPECT_TRUE(fs::exists(r.folder));
  EXPECT_TRUE(fs::exists(dir / "mine"));
  EXPECT_TRUE(fs::exists(dir / "00000000_000000"));
  EXPECT_TRUE(fs::exists(dir / "19990101_000000_note.txt"));
  _prune(dir / "missing");  // a folder that cannot be listed is left alone
}

// Covers both routes: names with an ASCII letter or digit keep the ASCII form, others keep their
// own script. Dots inside survive, as in "a_.._b", since the slashes around them are already
// replaced; ".." alone is trimmed to nothing and becomes "app".
TEST(FeedbackStore, AppFolderNames) {
  struct Case {
    const char* app;
    const char* folder;
  };
  for (const Case& c :
       {Case{"ゼルモ", "ゼルモ"}, Case{"Tool Box 2", "Tool_Box_2"}, Case{"__x__", "x"},
        Case{"ゼルモ Pro", "Pro"}, Case{" ..ゼ:ル?モ.. ", "ゼ_ル_モ"}, Case{"..", "app"},
        Case{"", "app"}, Case{"a/../b", "a_.._b"}}) {
    EXPECT_EQ(app_folder_name(c.app), c.folder) << c.app;
  }
}

}  // namespace
}  // namespace zelmo::feedback
