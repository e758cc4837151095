// The engine with the readers of the other kinds: workbook cells and images
// whose text comes from the recognition cache, their hit fields and their
// skipped entries.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/paths.h"
#include "files/file_times.h"
#include "search/grep_exts.h"
#include "search/grep_folder.h"
#include "search/search_folder_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;
using testing::TempDir;
using testing::write_bytes;

// A workbook package of one worksheet named `sheet` whose cells (inline
// strings) are given by reference, written with libzip.
void write_book(const fs::path& file, const std::string& sheet,
                const std::vector<std::pair<std::string, std::string>>& cells) {
  // The workbook part and the worksheet part both open with these declarations. The r prefix is
  // what lets the sheet element name its relationship through r:id.
  const std::string ns =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string rels_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
  std::string rows;
  for (const auto& [ref, text] : cells) {
    // The row number is the reference from its first digit on: "AB5" gives "5". Each cell gets a
    // row element of its own, so callers pass cells of different rows, from top to bottom.
    const std::string row = ref.substr(ref.find_first_of("0123456789"));
    // Text goes into the XML as it stands, and so does the sheet name below. Neither may hold a
    // character that XML reserves, such as & or <.
    rows += "<row r=\"" + row + "\"><c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text +
            "</t></is></c></row>";
  }
  // A reader finds the cells by following relationships: _rels/.rels leads to xl/workbook.xml,
  // whose sheet carries r:id rId1, and the workbook's own .rels file resolves that id to
  // worksheets/sheet1.xml. The ids and targets have to agree across the parts.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + rels_ns +
                          "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + "><sheets><sheet name=\"" +
                              sheet + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"" + rels_ns +
           "\"><Relationship Id=\"rId1\" Type=\"" + rel +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" +
                                       rows + "</sheetData></worksheet>"},
  };
  int err = 0;
  zip_t* z = zip_open(path_to_utf8(file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open " + std::to_string(err));
  for (const auto& [name, data] : parts) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // `parts` has to live, unchanged, until then.
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
      // A source belongs to the archive only once zip_file_add has succeeded. After a failure it
      // is still ours to free, before the archive itself is dropped without writing.
      zip_source_free(src);
      zip_discard(z);
      throw std::runtime_error("zip_file_add " + name);
    }
  }
  if (zip_close(z) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded to release it.
    zip_discard(z);
    throw std::runtime_error("zip_close");
  }
}

class GrepKindsTest : public SearchFolderTest {
 protected:
  // Leaves `exts` empty, which selects the built-in content extensions. Images are searched only
  // when asked for, because an empty `img_exts` means none.
  json search(const std::string& pattern, std::int64_t max_hits = 2000, bool images = false) const {
    GrepRequest r;
    r.folder = path_to_utf8(root());
    r.pattern = pattern;
    r.max_hits = max_hits;
    if (images) r.img_exts = GREP_IMAGE_DEFAULT;
    r.ocr = no_ocr_component;  // recognition is the recognition tests' business
    return grep_folder(ctx(), Settings{}, r);
  }

  // A recognition cache entry holding `text` for the image as it is now.
  void cache_text(const std::vector<std::pair<fs::path, std::string>>& images) const {
    // The file is written whole, so a second call would replace the entries of the first. Each
    // image must exist already, since its size and time are read from disk here, and changing it
    // afterwards makes its entry invalid.
    json cache = json::object();
    for (const auto& [image, text] : images) {
      const std::string key =
          compare_key(path_to_utf8(fs::absolute(image).lexically_normal()), NATIVE_PATH_STYLE);
      // Integer division drops the fraction of a second, because entries are compared in whole
      // seconds.
      const std::int64_t mtime = modification_time(image)->ns / 1'000'000'000;
      cache[key] = {{"size", static_cast<std::int64_t>(fs::file_size(image))},
                    {"mtime", mtime},
                    {"text", text}};
    }
    write_bytes(tmp_ / "app" / "grep_ocr_cache.json", cache.dump());
  }
};

TEST_F(GrepKindsTest, WorkbookCellsBecomeHitsWithSheetAndCell) {
  // Hits come in the order of the file names, so b.xlsm supplies hit 0 and this book hits 1 and 2.
  // C7 does not contain the pattern.
  write_book(root() / path_from_utf8("売上.xlsx"), "売上",
             {{"A1", "見積"}, {"AB5", "今月の見積書"}, {"C7", "なし"}});
  write_book(root() / "b.xlsm", "Sheet!1", {{"B3", "見積"}});
  const json r = search("見積");
  ASSERT_EQ(r["hits"].size(), 3u) << r.dump();
  const json& h = r["hits"][2];
  List keys;
  for (const auto& [k, v] : h.items()) keys.push_back(k);
  // The lists are compared in order, so this fixes the sequence of the fields as well as their
  // names.
  EXPECT_EQ(keys, (List{"path", "name", "rel", "line", "cols", "text", "sheet", "cell"}));
  EXPECT_EQ(h["name"], "売上.xlsx");
  // For a workbook the line is the row of the cell: AB5 gives 5.
  EXPECT_EQ(h["line"], 5);
  // Columns count from 0 and the end is exclusive. Three characters stand before 見積, which is two
  // long, hence 3 to 5.
  EXPECT_EQ(h["cols"], (json{{3, 5}}));
  EXPECT_EQ(h["text"], "今月の見積書");
  EXPECT_EQ(h["sheet"], "売上");
  EXPECT_EQ(h["cell"], "売上!AB5");
  EXPECT_EQ(r["hits"][0]["cell"], "Sheet!1!B3");  // the sheet name is never quoted
  EXPECT_EQ(r["files"], 2);
  EXPECT_EQ(r["matched_files"], 2);
  EXPECT_EQ(r["hits"][1]["cell"], "売上!A1");
}

TEST_F(GrepKindsTest, HitLimitStopsInsideAWorkbook) {
  std::vector<std::pair<std::string, std::string>> cells;
  for (int row = 1; row <= 10; ++row) cells.emplace_back("A" + std::to_string(row), "hit");
  write_book(root() / "a.xlsx", "S", cells);
  write_bytes(root() / "b.txt", "hit");
  // Ten cells match but the limit is 4, so the search ends at A4 in the middle of the sheet. b.txt
  // is never reached, which is why only one file is counted.
  const json r = search("hit", 4);
  EXPECT_EQ(r["truncated"], true);
  ASSERT_EQ(r["hits"].size(), 4u);
  EXPECT_EQ(r["hits"][3]["cell"], "S!A4");
  EXPECT_EQ(r["files"], 1);
  EXPECT_EQ(r["matched_files"], 1);
}

TEST_F(GrepKindsTest, ImagesAreSearchedFromTheCacheAndTheRestCountedAsUnavailable) {
  write_bytes(root() / "known.png", "png bytes");
  write_bytes(root() / "new1.jpg", "jpg bytes");
  write_bytes(root() / "new2.gif", "gif bytes");
  write_bytes(root() / "note.txt", "見積");
  // Only known.png gets an entry. The two other images have no text to search and nothing can
  // recognise them, so they end up in the summary instead of among the files.
  cache_text({{root() / "known.png", "一行目\n御見積書\n三行目 見積"}});
  const json r = search("見積", 2000, true);
  ASSERT_EQ(r["hits"].size(), 3u) << r.dump();
  const json& h = r["hits"][0];
  List keys;
  for (const auto& [k, v] : h.items()) keys.push_back(k);
  EXPECT_EQ(keys, (List{"path", "name", "rel", "line", "cols", "text", "ocr", "cell"}));
  // The cached text is split into lines like a text file. 御見積書 is its second line and has the
  // match after one character, so the columns are 1 to 3.
  EXPECT_EQ(h["line"], 2);
  EXPECT_EQ(h["cols"], (json{{1, 3}}));
  EXPECT_EQ(h["ocr"], true);
  EXPECT_EQ(h["cell"], "OCR 2");
  EXPECT_EQ(r["hits"][1]["cell"], "OCR 3");
  EXPECT_EQ(r["hits"][2]["rel"], "note.txt");
  EXPECT_EQ(r["files"], 2);  // the cached image and the text file
  EXPECT_EQ(r["ocr_new"], 0);
  const List skipped = r["skipped"].get<List>();
  // Both unread images share one entry that carries their number, rather than one entry each.
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_TRUE(skipped[0].starts_with("画像 2 枚（この PC では文字認識が使えない")) << skipped[0];
  EXPECT_TRUE(skipped[0].ends_with("）")) << skipped[0];
  json exts = json::array();
  for (const std::string& e : GREP_EXTS_DEFAULT) exts.push_back(e);
  // The record lists the content extensions first and the image extensions after them.
  for (const std::string& e : GREP_IMAGE_DEFAULT) exts.push_back(e);
  EXPECT_EQ(r["exts"], exts);

  // Without images the same folder reads the text file only.
  const json plain = search("見積");
  EXPECT_EQ(plain["hits"].size(), 1u);
  // With no image extensions the pictures are not candidates at all, so they are not reported as
  // skipped either.
  EXPECT_EQ(plain["skipped"], json::array());
}

TEST_F(GrepKindsTest, UnavailabilitySummaryGoesBeforeOtherSkippedEntries) {
  // Three NUL bytes cannot be read as text. By name a.txt comes before b.png, so the order checked
  // below shows that the image summary is put in front and not merely added in file order.
  write_bytes(root() / "a.txt", std::string("\0\0\0", 3));
  write_bytes(root() / "b.png", "x");
  const json r = search("x", 2000, true);
  const List skipped = r["skipped"].get<List>();
  ASSERT_EQ(skipped.size(), 2u) << r.dump();
  EXPECT_TRUE(skipped[0].starts_with("画像 1 枚（この PC では文字認識が使えない")) << skipped[0];
  EXPECT_EQ(skipped[1], "a.txt（テキストとして読めない）");
}

}  // namespace
}  // namespace zelmo
