/*
 * Checks the value-text functions mainly through tables of input and expected result, so that a
 * new case is one more row. Many rows sit where a function changes its form: the exponent limits,
 * the 1900 leap day, rounding to midnight and the borders of the format id ranges. The loops use
 * EXPECT and name the input on failure, so one bad row does not hide the others.
 */
#include "search/workbook_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo {
namespace {

TEST(WorkbookValues, FloatTextIsPythonsRepr) {
  struct Case {
    double value;
    const char* text;
  };
  // Expected texts are what Python's repr(float) prints.
  const std::vector<Case> cases = {
      {0.30000000000000004, "0.30000000000000004"},
      {2.5, "2.5"},
      {3.0, "3.0"},
      {1e16, "1e+16"},
      {1e-05, "1e-05"},
      {123456789012345.6, "123456789012345.6"},
      {-0.0, "-0.0"},
      {1.5e20, "1.5e+20"},
      {0.0001, "0.0001"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.0 / 3, "0.3333333333333333"},
      {-2.75e-7, "-2.75e-07"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-12.5, "-12.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.text;
}

TEST(WorkbookValues, NumberTextKeepsIntegersAndWritesOtherNumbersAsFloats) {
  struct Case {
    const char* stored;
    const char* text;
  };
  // The 30-digit row has more digits than a double holds, so it fails if integers ever pass
  // through one.
  const std::vector<Case> cases = {
      {"42", "42"},
      {"-7", "-7"},
      {"-007", "-7"},
      {"0", "0"},
      {"-0", "0"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"2.5", "2.5"},
      {"3.0", "3.0"},
      {"1E+16", "1e+16"},
      {"1e-5", "1e-05"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"1.5E20", "1.5e+20"},
      {"not a number", "not a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.stored), c.text) << c.stored;
}

TEST(WorkbookValues, DateTextCountsInTheWorkbooksDateSystem) {
  struct Case {
    double serial;
    bool date1904;
    const char* text;
  };
  // The 1900 rows are what openpyxl's from_excel gives for the same serial.
  const std::vector<Case> cases = {
      {1, false, "1900-01-01 00:00:00"},
      {59, false, "1900-02-28 00:00:00"},
      {60, false, "1900-02-28 00:00:00"},
      {61, false, "1900-03-01 00:00:00"},
      {45292, false, "2024-01-01 00:00:00"},
      {45292.5, false, "2024-01-01 12:00:00"},
      {0.75, false, "18:00:00"},
      {0, false, "00:00:00"},
      {0.5 + 1.5 / 86400, false, "12:00:01.500000"},
      {45292 + 1.5 / 86400, false, "2024-01-01 00:00:01.500000"},
      {0.99999999999, false, "1900-01-01 00:00:00"},
      {44197.123456789, false, "2021-01-01 02:57:46.667000"},
      {2958465.9999999, false, "9999-12-31 23:59:59.991000"},
      {0, true, "00:00:00"},
      {1, true, "1904-01-02 00:00:00"},
      {43830.25, true, "2024-01-01 06:00:00"},
      {0.25, true, "06:00:00"},
      {1e12, false, ""},
      {-1e9, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(date_text(c.serial, c.date1904), c.text) << c.serial << (c.date1904 ? " 1904" : "");
  }
}

TEST(WorkbookValues, FormatShapes) {
  struct Case {
    const char* code;
    NumberShape shape;
  };
  // Several NUMBER rows hold date letters where they must not count: in quotes, after a backslash
  // and in the brackets of [Red]. The last two rows have unit letters both inside and outside
  // brackets, and ELAPSED must win.
  const std::vector<Case> cases = {
      {"General", NumberShape::NUMBER},
      {"0.00", NumberShape::NUMBER},
      {"#,##0\"円\"", NumberShape::NUMBER},
      {"\"Day \"0", NumberShape::NUMBER},
      {"0\\d", NumberShape::NUMBER},
      {"0.00_);[Red]\\(0.00\\)", NumberShape::NUMBER},
      {"0.00E+00", NumberShape::NUMBER},
      {"yyyy/mm/dd", NumberShape::DATE},
      {"m/d/yyyy;@", NumberShape::DATE},
      {"h:mm AM/PM", NumberShape::DATE},
      {"[$-411]ggge\"年\"m\"月\"d\"日\"", NumberShape::DATE},
      {"[Blue]yyyy-mm-dd hh:mm:ss.000", NumberShape::DATE},
      {"[h]:mm:ss", NumberShape::ELAPSED},
      {"[mm]:ss", NumberShape::ELAPSED},
  };
  for (const auto& c : cases) EXPECT_EQ(format_shape(c.code), c.shape) << c.code;

  struct Builtin {
    int id;
    NumberShape shape;
  };
  // Most ids are borders of the date ranges or their neighbours, such as 13 and 14 or 58 and 59.
  const std::vector<Builtin> ids = {
      {0, NumberShape::NUMBER},  {2, NumberShape::NUMBER},   {13, NumberShape::NUMBER},
      {14, NumberShape::DATE},   {22, NumberShape::DATE},    {23, NumberShape::NUMBER},
      {27, NumberShape::DATE},   {36, NumberShape::DATE},    {37, NumberShape::NUMBER},
      {45, NumberShape::DATE},   {46, NumberShape::ELAPSED}, {47, NumberShape::DATE},
      {49, NumberShape::NUMBER}, {50, NumberShape::DATE},    {58, NumberShape::DATE},
      {59, NumberShape::NUMBER},
  };
  for (const auto& b : ids) EXPECT_EQ(builtin_shape(b.id), b.shape) << b.id;
}

TEST(WorkbookValues, CellTextIsOneLineWithEscapesResolved) {
  EXPECT_EQ(one_line("a\r\nb\rc\nd"), "a b c d");
  EXPECT_EQ(one_line("a\n\nb"), "a  b");
  struct Case {
    const char* stored;
    const char* text;
  };
  // The first row keeps both the resolved CR and the real LF, as joining lines is left to
  // one_line. _x12_ has too few digits and stays.
  const std::vector<Case> cases = {
      {"行1_x000D_\n行2", "行1\r\n行2"},
      {"_x005F_x000D_", "_x000D_"},
      {"a_x0041_", "aA"},
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
      {"_x12_", "_x12_"},
      {"plain_text", "plain_text"},
  };
  for (const auto& c : cases) EXPECT_EQ(unescape_ooxml(c.stored), c.text) << c.stored;
}

}  // namespace
}  // namespace zelmo
