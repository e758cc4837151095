/*
 * Checks the workbook reader and the search over it from end to end, using packages assembled in
 * memory instead of files on disk. A BookSpec describes the sheets and shared strings, book_parts
 * turns it into XML parts, and zip_parts packs those into the bytes that for_each_book_cell and
 * grep_book take. Most tests compare the complete list of visited cells, so a cell too many fails
 * just as a missing one does. The error cases start from a package shown to be readable and damage
 * one thing at a time.
 */
#include "search/workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "search/pattern.h"
#include "search/workbook_cells.h"

namespace zelmo {
namespace {

// Workbook packages are built here part by part, as Excel lays them out, and
// zipped in memory with libzip.
using Parts = std::vector<std::pair<std::string, std::string>>;

// Builds the archive inside a libzip buffer source and reads the finished bytes back out of it.
// With `store` the parts are left uncompressed, so their XML can be found and changed in the
// result. Every failure throws, which fails the test that asked for the package.
std::string zip_parts(const Parts& parts, bool store = false) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) throw std::runtime_error(zip_error_strerror(&error));
  // zip_close gives up the archive's hold on the source. This extra reference keeps the buffer
  // alive for reading afterwards and is released by zip_source_free at the end.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error(zip_error_strerror(&error));
  for (const auto& [name, data] : parts) {
    // libzip does not copy the data here and reads it only in zip_close. The strings in `parts`
    // therefore have to stay unchanged until then, which the reference parameter allows.
    zip_source_t* part = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (part == nullptr) throw std::runtime_error(zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over a part's source only when adding succeeds, so after a failure it
      // has to be freed here.
      zip_source_free(part);
      throw std::runtime_error(zip_strerror(archive));
    }
    if (store &&
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
      throw std::runtime_error(zip_strerror(archive));
    }
  }
  // The archive is written only now, so the size can be asked for only after this call.
  if (zip_close(archive) != 0) throw std::runtime_error(zip_strerror(archive));
  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
    throw std::runtime_error("zip buffer");
  }
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t got = zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  // A short read would leave zero bytes at the end of the package and make a test fail for the
  // wrong reason.
  if (got != static_cast<zip_int64_t>(bytes.size())) throw std::runtime_error("zip buffer read");
  return bytes;
}

constexpr const char* MAIN_NS =
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// Ends in a slash so that a kind such as "worksheet" can be appended, which gives the "/worksheet"
// ending the reader looks for.
constexpr const char* REL_TYPE =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Cell styles: 0 General, 1 built-in date (14), 2 custom date and time with
// milliseconds, 3 elapsed hours (46), 4 a custom number format with a "d" in
// quotes, 5 a Japanese era date, 6 built-in time (21).
constexpr const char* STYLES =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd\\ hh:mm:ss.000\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"&quot;Day &quot;0\"/>"
    "<numFmt numFmtId=\"166\" "
    "formatCode=\"[$-411]ggge&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
    "</numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"7\"><xf numFmtId=\"0\" xfId=\"0\"/><xf numFmtId=\"14\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/><xf numFmtId=\"164\"/><xf numFmtId=\"46\"/><xf numFmtId=\"165\"/>"
    "<xf numFmtId=\"166\"><alignment horizontal=\"left\"/></xf><xf numFmtId=\"21\"/></cellXfs>"
    "</styleSheet>";

// One sheet of a test workbook. The strings go into the XML without escaping, so names and rows
// must already be valid there.
struct SheetSpec {
  std::string name;
  std::string rows;  // the inside of <sheetData>
  // The value of the state attribute, such as "hidden"; when empty, the attribute is left out.
  std::string state = "";
  bool chart = false;
};

// The shared strings are numbered by their position here, which is the number a cell with t="s"
// gives in its <v>.
struct BookSpec {
  std::vector<SheetSpec> sheets;
  std::vector<std::string> shared;  // the inside of each <si>
  bool date1904 = false;
};

// The dimension is always A1, whatever the rows hold. The checksum test searches for exactly this
// element, so a change here has to be made there too.
std::string worksheet(const std::string& rows) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet ") +
         MAIN_NS + "><dimension ref=\"A1\"/><sheetData>" + rows + "</sheetData></worksheet>";
}

// Returns the parts unzipped, so that a test can drop or replace one before packing. The styles
// and shared strings parts are present even when a test uses neither.
Parts book_parts(const BookSpec& spec) {
  std::string sheets;
  std::string rels;
  Parts parts;
  // Sheet parts are numbered backwards, so the order can only come from
  // workbook.xml.
  for (std::size_t i = 0; i < spec.sheets.size(); ++i) {
    const SheetSpec& sheet = spec.sheets[i];
    const std::string id = "rId" + std::to_string(i + 1);
    // With three sheets the parts are numbered 3, 2, 1, so going by part name would give the
    // reverse of the workbook's order.
    const std::string number = std::to_string(spec.sheets.size() - i);
    sheets += "<sheet name=\"" + sheet.name + "\" sheetId=\"" + std::to_string(i + 1) + "\"" +
              (sheet.state.empty() ? "" : " state=\"" + sheet.state + "\"") + " r:id=\"" + id +
              "\"/>";
    const std::string kind = sheet.chart ? "chartsheet" : "worksheet";
    const std::string part =
        sheet.chart ? "chartsheets/sheet" + number + ".xml" : "worksheets/sheet" + number + ".xml";
    // Targets come both relative to xl/ and from the package root.
    const std::string target = i % 2 == 0 ? part : "/xl/" + part;
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + REL_TYPE + kind + "\" Target=\"" + target +
            "\"/>";
    // A chart sheet's part is given cells here so that reading it would show.
    parts.emplace_back("xl/" + part, worksheet(sheet.rows));
  }
  std::string shared;
  for (const auto& si : spec.shared) shared += "<si>" + si + "</si>";
  const std::string n = std::to_string(spec.sheets.size());
  // These ids stay clear of the sheets' own, which count up from rId1, as long as a workbook has
  // fewer than 90 sheets.
  rels += std::string("<Relationship Id=\"rId90\" Type=\"") + REL_TYPE +
          "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId91\" Type=\"" + REL_TYPE +
          "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  Parts all = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
       "Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"") +
           REL_TYPE + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook ") +
                              MAIN_NS + "><workbookPr" + (spec.date1904 ? " date1904=\"1\"" : "") +
                              "/><sheets>" + sheets + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           rels + "</Relationships>"},
      {"xl/styles.xml", STYLES},
      {"xl/sharedStrings.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst ") +
                                   MAIN_NS + " count=\"" + std::to_string(spec.shared.size()) +
                                   "\" uniqueCount=\"" + std::to_string(spec.shared.size()) +
                                   "\">" + shared + "</sst>"},
  };
  // The sheets come last, in workbook order. The tests for damaged packages rely on this when they
  // take the last part to be the sheet.
  all.insert(all.end(), parts.begin(), parts.end());
  return all;
}

std::string book(const BookSpec& spec) { return zip_parts(book_parts(spec)); }

using Cell = std::tuple<std::string, std::int64_t, std::int64_t, std::string>;

// Reads the whole workbook, answering true to each visit. The text is copied because the cell
// holds only a view that does not outlast the call.
std::vector<Cell> cells_of(const std::string& bytes) {
  std::vector<Cell> cells;
  for_each_book_cell(bytes, [&](const std::string& sheet, const SheetCell& cell) {
    cells.emplace_back(sheet, cell.row, cell.col, std::string(cell.text));
    return true;
  });
  return cells;
}

// One sheet, one value per row in column A.
std::string column_of(const std::vector<std::string>& cells) {
  // Each entry is the XML of a whole cell, not just its value. Rows are numbered from 1, so the
  // entry at index 0 lands in row 1.
  std::string rows;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    rows += "<row r=\"" + r + "\">" + cells[i] + "</row>";
  }
  return rows;
}

// Both ways of storing a string have to give the same kind of text: rich runs joined, phonetic
// readings left out, line breaks turned into spaces. The escape _x000D_ followed by a newline
// counts as one break.
TEST(WorkbookCells, StringsSharedInlineAndRichWithoutTheirReadings) {
  BookSpec spec;
  spec.shared = {
      "<t>見積書</t>",
      // Rich runs with the phonetic reading of 東京 that Excel keeps.
      "<r><t>東京</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> 本社</t></r>"
      "<rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/>",
      "<t>大阪</t><rPh sb=\"0\" eb=\"2\"><t>オオサカ</t></rPh>",
      "<t></t>",
      "<t>行1_x000D_\n行2</t>",
  };
  // A4 points to the empty shared string and A6 holds an empty inline one; neither is visited. A8
  // repeats index 0, which must give its text a second time.
  spec.sheets = {{"Sheet1", column_of({
                                "<c r=\"A1\" t=\"s\"><v>0</v></c>",
                                "<c r=\"A2\" t=\"s\"><v>1</v></c>",
                                "<c r=\"A3\" t=\"s\"><v>2</v></c>",
                                "<c r=\"A4\" t=\"s\"><v>3</v></c>",
                                "<c r=\"A5\" t=\"inlineStr\"><is><r><t>名古屋</t></r><r><t>"
                                "支店</t></r><rPh sb=\"0\" eb=\"3\"><t>ナゴヤ</t></rPh></is></c>",
                                "<c r=\"A6\" t=\"inlineStr\"><is><t></t></is></c>",
                                "<c r=\"A7\" t=\"s\"><v>4</v></c>",
                                "<c r=\"A8\" t=\"s\"><v>0</v></c>",
                            })}};
  // Rows 4 and 6 are absent, and the rows after them keep their own numbers.
  const std::vector<Cell> expected = {
      {"Sheet1", 1, 1, "見積書"},     {"Sheet1", 2, 1, "東京 本社"}, {"Sheet1", 3, 1, "大阪"},
      {"Sheet1", 5, 1, "名古屋支店"}, {"Sheet1", 7, 1, "行1 行2"},   {"Sheet1", 8, 1, "見積書"},
  };
  EXPECT_EQ(cells_of(book(spec)), expected);
}

// Runs every case as one row of a single sheet, so an empty cell must also leave the rows after it
// in place.
TEST(WorkbookCells, StoredValuesBecomeText) {
  struct Case {
    const char* cell;  // inside <c r="A{n}" ...>
    const char* text;  // "" when the cell is passed over
  };
  // Whole numbers lose leading zeros, so -007 becomes -7, but 3.0 keeps its fraction. Exponents
  // come out in lower case and in short form. Style 4 has a "d" only inside quotes and style 3
  // shows elapsed hours, so both keep the number.
  const std::vector<Case> cases = {
      {"><v>42</v>", "42"},
      {" t=\"n\"><v>-007</v>", "-7"},
      {"><v>0</v>", "0"},
      {"><v>2.5</v>", "2.5"},
      {"><v>3.0</v>", "3.0"},
      {"><v>0.30000000000000004</v>", "0.30000000000000004"},
      {"><v>1E+16</v>", "1e+16"},
      {"><v>1.0000000000000001E-5</v>", "1e-05"},
      {" t=\"b\"><v>1</v>", "True"},
      {" t=\"b\"><v>0</v>", "False"},
      {" t=\"e\"><v>#N/A</v>", "#N/A"},
      {" t=\"e\"><f>1/0</f><v>#DIV/0!</v>", "#DIV/0!"},
      // A formula gives the value saved with it, never its own text.
      {"><f>SUM(B1:B3)</f><v>15</v>", "15"},
      {" t=\"str\"><f>CONCAT(\"合\",\"計\")</f><v>合計</v>", "合計"},
      {"><f>SUM(B1:B3)</f>", ""},
      {" t=\"str\"><f>\"\"</f><v></v>", ""},
      {" t=\"d\"><v>2024-03-01T09:30:00</v>", "2024-03-01T09:30:00"},
      {" s=\"4\"><v>7</v>", "7"},
      {" s=\"3\"><v>1.5</v>", "1.5"},
      {"/", ""},
      {" s=\"1\"/", ""},
      {"><v>1&#13;\n2</v>", "1&#13;\n2"},
  };
  std::vector<std::string> cells;
  std::vector<Cell> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string row = std::to_string(i + 1);
    // Each case continues an opened tag, so it supplies the ">" itself. A case ending in "/" makes
    // a cell without content, such as <c r="A20"/>, and gets only ">" where the others get a
    // closing tag.
    cells.push_back(
        "<c r=\"A" + row + "\"" + cases[i].cell +
        (cases[i].cell[0] == '/' || std::string(cases[i].cell).back() == '/' ? ">" : "</c>"));
    // Passed-over cells add nothing to the expected list, but the row still comes from the index,
    // so the next case is expected at its true position.
    if (*cases[i].text != '\0') expected.emplace_back("S", i + 1, 1, cases[i].text);
  }
  // The last case is no number: it is shown as stored, on one line.
  std::get<3>(expected.back()) = "1 2";
  BookSpec spec;
  spec.sheets = {{"S", column_of(cells)}};
  EXPECT_EQ(cells_of(book(spec)), expected);
}

// Every case is a workbook of its own, because the date system applies to the whole workbook and
// not to a cell.
TEST(WorkbookCells, DatesCountInTheWorkbooksDateSystem) {
  struct Case {
    bool date1904;
    const char* cell;
    const char* text;
  };
  // The two systems lie 1462 days apart: 45292 and 43830 are both 2024-01-01. Serials below 1 show
  // only a time, so 0.75 is 18:00:00. In the 1900 system serial 60 stands for a 29 February that
  // never existed; it is expected as the 28th, and 61 as 1 March. The same 45292 with style 0
  // stays a number.
  const std::vector<Case> cases = {
      {false, "<c r=\"A1\" s=\"1\"><v>45292</v></c>", "2024-01-01 00:00:00"},
      {false, "<c r=\"A1\" s=\"2\"><v>45292.500017361113</v></c>", "2024-01-01 12:00:01.500000"},
      {false, "<c r=\"A1\" s=\"6\"><v>0.75</v></c>", "18:00:00"},
      {false, "<c r=\"A1\" s=\"5\"><v>60</v></c>", "1900-02-28 00:00:00"},
      {false, "<c r=\"A1\" s=\"1\"><f>TODAY()</f><v>61</v></c>", "1900-03-01 00:00:00"},
      {false, "<c r=\"A1\" s=\"0\"><v>45292</v></c>", "45292"},
      {true, "<c r=\"A1\" s=\"1\"><v>43830.25</v></c>", "2024-01-01 06:00:00"},
      {true, "<c r=\"A1\" s=\"2\"><v>1</v></c>", "1904-01-02 00:00:00"},
      {true, "<c r=\"A1\" s=\"6\"><v>0.25</v></c>", "06:00:00"},
  };
  for (const auto& c : cases) {
    BookSpec spec;
    spec.date1904 = c.date1904;
    spec.sheets = {{"日付", column_of({c.cell})}};
    const std::vector<Cell> expected = {{"日付", 1, 1, c.text}};
    // The streamed text names the failing case, since all of them share this one line.
    EXPECT_EQ(cells_of(book(spec)), expected) << c.cell << (c.date1904 ? " 1904" : "");
  }
}

// A CR LF pair gives one space and so does a lone CR or LF, while two LFs in a row give two. This
// holds for shared and inline strings alike.
TEST(WorkbookCells, LineBreaksInACellBecomeOneSpaceEach) {
  BookSpec spec;
  // expat turns a literal CR LF into LF; a stored CR arrives as &#13;.
  spec.shared = {"<t>上の行&#13;\n下の行</t>", "<t>a&#13;b\nc\n\nd</t>"};
  // The cells carry no reference, so each one lands in column 1 of its own row.
  spec.sheets = {{"S", column_of({"<c t=\"s\"><v>0</v></c>", "<c t=\"s\"><v>1</v></c>",
                                  "<c t=\"inlineStr\"><is><t>x\r\ny</t></is></c>"})}};
  const std::vector<Cell> expected = {
      {"S", 1, 1, "上の行 下の行"}, {"S", 2, 1, "a b c  d"}, {"S", 3, 1, "x y"}};
  EXPECT_EQ(cells_of(book(spec)), expected);
}

// Covers three things at once: the order comes from workbook.xml, hidden and very hidden sheets
// are read, and a chart sheet is skipped even though its part holds a cell.
TEST(WorkbookCells, SheetsInWorkbookOrderHiddenOnesTooChartSheetsNever) {
  BookSpec spec;
  // The value 2 exists only in the chart sheet, so seeing it in the result would mean that the
  // sheet had been read. The last name contains "!", which must come through unchanged.
  spec.sheets = {
      {"売上", "<row r=\"5\"><c r=\"AB5\"><v>1</v></c></row>"},
      {"グラフ", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>", "", true},
      {"隠し", "<row r=\"2\"><c r=\"C2\"><v>3</v></c></row>", "hidden"},
      {"Sheet!1", "<row r=\"1\"><c r=\"A1\"><v>4</v></c></row>", "veryHidden"},
  };
  const std::vector<Cell> expected = {
      {"売上", 5, 28, "1"}, {"隠し", 2, 3, "3"}, {"Sheet!1", 1, 1, "4"}};
  const std::vector<Cell> cells = cells_of(book(spec));
  EXPECT_EQ(cells, expected);
  // An assertion and not an expectation, because the next lines use the first cell and must not
  // run on an empty list.
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(std::get<0>(cells[0]) + "!" + col_letter(std::get<2>(cells[0])) +
                std::to_string(std::get<1>(cells[0])),
            "売上!AB5");
}

// The column after E3 is 6, counted from the reference and not from the number of cells. The
// second row has no number and becomes 4, with its columns starting again at 1. $B$9 reads as
// column 2, row 9.
TEST(WorkbookCells, CellsWithoutReferenceFollowThePreviousOne) {
  BookSpec spec;
  spec.sheets = {{"S",
                  "<row r=\"3\"><c><v>1</v></c><c><v>2</v></c><c r=\"E3\"><v>5</v></c><c><v>6</v>"
                  "</c></row><row><c><v>7</v></c></row><row r=\"9\" spans=\"1:2\"><c r=\"$B$9\">"
                  "<v>8</v></c></row>"}};
  const std::vector<Cell> expected = {{"S", 3, 1, "1"}, {"S", 3, 2, "2"}, {"S", 3, 5, "5"},
                                      {"S", 3, 6, "6"}, {"S", 4, 1, "7"}, {"S", 9, 2, "8"}};
  EXPECT_EQ(cells_of(book(spec)), expected);
}

TEST(WorkbookCells, ASheetLargerThanOneChunkIsReadWhole) {
  // Far more than one 64 KiB chunk of XML, so values are cut between chunks.
  std::string rows;
  // Each row takes more than 70 bytes of XML, so the sheet runs to well over a million bytes and
  // many chunk borders fall inside tags, values and multi-byte characters.
  const int count = 20000;
  for (int r = 1; r <= count; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>行" + n +
            "の値</t></is></c><c r=\"B" + n + "\"><v>" + n + ".5</v></c></row>";
  }
  BookSpec spec;
  spec.sheets = {{"大", rows}};
  const std::vector<Cell> cells = cells_of(book(spec));
  // The size is asserted before the loop indexes the list. Row r has its two cells at 2 * (r - 1)
  // and the place after it.
  ASSERT_EQ(cells.size(), 2u * count);
  for (int r = 1; r <= count; ++r) {
    const std::string n = std::to_string(r);
    // ASSERT ends the test at the first difference; EXPECT could report tens of thousands once one
    // cell is lost.
    ASSERT_EQ(cells[2 * (r - 1)], Cell("大", r, 1, "行" + n + "の値"));
    ASSERT_EQ(cells[2 * (r - 1) + 1], Cell("大", r, 2, n + ".5"));
  }
}

// After a false answer no further cell may arrive, neither from the same sheet nor from the next
// one.
TEST(WorkbookCells, StopsWhenTheVisitAnswersFalse) {
  BookSpec spec;
  spec.sheets = {{"A", column_of({"<c><v>1</v></c>", "<c><v>2</v></c>", "<c><v>3</v></c>"})},
                 {"B", column_of({"<c><v>4</v></c>"})}};
  const std::string bytes = book(spec);
  // There are four cells in all. Limit 3 stops on the last cell of sheet A, so sheet B must not be
  // started; limit 4 crosses into B and stops on its only cell.
  for (std::size_t limit = 1; limit <= 4; ++limit) {
    std::vector<std::string> seen;
    for_each_book_cell(bytes, [&](const std::string&, const SheetCell& cell) {
      seen.emplace_back(cell.text);
      return seen.size() < limit;
    });
    EXPECT_EQ(seen.size(), limit);
  }
}

// The search over the cells: positions in UTF-16 units of the one-line cell
// text, a shared string matched in every cell that shows it, values found by
// their text and formulas never by theirs, and the stop at the hit limit.
TEST(GrepBook, MatchesCellTextsInSheetRowColumnOrder) {
  BookSpec spec;
  spec.shared = {"<t>見積 合計</t>", "<t>前の行&#13;\n合計</t>"};
  // The emoji is a single character but takes two UTF-16 units, so the match after it is expected
  // at 2 to 4. Counting code points would give 1 to 3, and counting UTF-8 bytes would give 4 to
  // 10.
  const std::string wide =
      std::string("<c r=\"AB5\" t=\"inlineStr\"><is><t>") + "\xF0\x9F\x98\x80合計</t></is></c>";
  // The formula in B1 contains the searched word, but only its saved value 15 may be searched. A1
  // and C1 show the same shared string, and both have to be reported.
  spec.sheets = {
      {"売上",
       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><f>SUM(合計)</f>"
       "<v>15</v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row><row r=\"5\">" +
           wide + "</row>"},
      {"次", "<row r=\"2\"><c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"D2\"><v>0</v></c></row>"}};
  const std::string bytes = book(spec);
  struct Found {
    std::string sheet;
    std::int64_t row, col;
    std::string text;
    GrepCols cols;
    bool operator==(const Found&) const = default;
  };
  // Collects the matches until `limit` is reached, then answers false. The default is far above
  // what this workbook can give, so only the call that passes a limit is cut short.
  auto search = [&](const char* pattern, bool regex, std::size_t limit = 100) {
    const GrepPattern p(pattern, regex, false);
    std::vector<Found> out;
    grep_book(bytes, p, [&](BookMatch m) {
      out.push_back({m.sheet, m.row, m.col, m.text, m.cols});
      return out.size() < limit;
    });
    return out;
  };
  // Columns are half-open and count from 0: in the first text two characters and a space come
  // before the match, which gives 3 to 5. In the last one the line break counts as one space,
  // which gives 4 to 6.
  EXPECT_EQ(search("合計", false),
            (std::vector<Found>{{"売上", 1, 1, "見積 合計", {{3, 5}}},
                                {"売上", 1, 3, "見積 合計", {{3, 5}}},
                                {"売上", 5, 28, "\xF0\x9F\x98\x80合計", {{2, 4}}},
                                {"次", 2, 3, "前の行 合計", {{4, 6}}}}));
  // The line break of a cell is one space, so a search across it matches.
  EXPECT_EQ(search("行 合", false).size(), 1u);
  // SUM occurs only in a formula, so nothing may be found.
  EXPECT_EQ(search("SUM", false).size(), 0u);
  // The anchors hold for the text of a single cell, so a number can be searched for as a whole.
  EXPECT_EQ(search("^15$", true), (std::vector<Found>{{"売上", 1, 2, "15", {{0, 2}}}}));
  EXPECT_EQ(search("^0$", true), (std::vector<Found>{{"次", 2, 4, "0", {{0, 1}}}}));
  // There are four matches without a limit; the search must end right at the second.
  EXPECT_EQ(search("合計", false, 2).size(), 2u);
  EXPECT_EQ(col_letter(28), "AB");
}

TEST(WorkbookCells, UnreadablePackagesThrowWithADescription) {
  BookSpec spec;
  spec.shared = {"<t>x</t>"};
  spec.sheets = {{"S", column_of({"<c t=\"s\"><v>0</v></c>"})}};
  const std::string good = book(spec);
  // Shows that the undamaged package can be read, so the failures below come from the damage
  // alone.
  ASSERT_EQ(cells_of(good).size(), 1u);

  Parts parts = book_parts(spec);
  Parts without_workbook;
  for (const auto& part : parts) {
    if (part.first != "xl/workbook.xml") without_workbook.push_back(part);
  }
  Parts bad_xml = parts;
  // The cell is left unclosed. Only the sheet part is changed, so the error appears while cells
  // are being read and not when the workbook is opened.
  bad_xml.back().second = worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>");
  Parts bad_index = parts;
  // The workbook has a single shared string, so index 7 lies outside the list although the XML is
  // well-formed.
  bad_index.back().second = worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>");
  // Drops the last part, which is the sheet, while its relationship stays in place.
  Parts missing_sheet(parts.begin(), parts.end() - 1);
  // A sheet stored without compression, then one byte of it changed so that
  // the XML stays well-formed: only the checksum tells.
  std::string bad_crc = zip_parts(parts, true);
  // The element can be found in the raw bytes only because the parts were stored without
  // compression.
  const std::size_t at = bad_crc.find("<dimension ref=\"A1\"/>");
  ASSERT_NE(at, std::string::npos);
  // Offset 17 is the digit in "A1", which makes the reference "A9". The length stays the same and
  // the reader does not use the dimension, so no value gives the change away.
  bad_crc[at + 17] = '9';

  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"not a zip", "これは Excel のブックではありません"},
      {"empty file", ""},
      {"encrypted (OLE compound file)",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"no workbook part", zip_parts(without_workbook)},
      {"sheet XML not well-formed", zip_parts(bad_xml)},
      {"shared string out of range", zip_parts(bad_index)},
      {"sheet part missing", zip_parts(missing_sheet)},
      {"damaged sheet data", bad_crc},
  };
  // A case that reads without error is recorded and the loop goes on, so one run shows every case
  // that fails. Only std::runtime_error is caught; an exception outside that type would end the
  // test as a failure.
  for (const auto& c : cases) {
    try {
      cells_of(c.bytes);
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()), "") << c.what;
    }
  }
}

// The letters have no zero digit: after Z (26) comes AA (27), and after ZZ (26 * 26 + 26 = 702)
// comes AAA. XFD is 24 * 676 + 6 * 26 + 4 = 16384. Columns below 1 have no letters and give an
// empty text.
TEST(WorkbookColumns, LettersInBijectiveBase26) {
  struct Case {
    std::int64_t col;
    const char* letters;
  };
  const std::vector<Case> cases = {{1, "A"},     {2, "B"},       {26, "Z"},  {27, "AA"},
                                   {28, "AB"},   {52, "AZ"},     {53, "BA"}, {702, "ZZ"},
                                   {703, "AAA"}, {16384, "XFD"}, {0, ""},    {-3, ""}};
  for (const auto& c : cases) EXPECT_EQ(col_letter(c.col), c.letters) << c.col;
}

}  // namespace
}  // namespace zelmo
