// The text of stored cell values: numbers as Python writes them, dates and
// times counted in the workbook's date system, and which number formats are
// dates. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelmo {

// The shortest text that reads back to the same double, in Python's repr
// form: plain with at least one digit after the point when the decimal
// exponent is in [-4, 16), else exponent form with a signed exponent of at
// least two digits ("1e+16", "1e-05", "1.5e+20").
std::string float_text(double value);

// The text of a number as stored in a cell's <v>: written without a point or
// exponent it is an integer and keeps its digits ("-007" gives "-7"), any
// other number goes through float_text. Text that is no number stays as it
// is.
std::string number_text(std::string_view stored);

// The stored number as a double, or false when it is none.
bool parse_number(std::string_view stored, double& value);

// A date-time serial as "YYYY-MM-DD HH:MM:SS", or "HH:MM:SS" for a value in
// [0, 1); milliseconds, when not zero, appended as ".mmm000". In the 1900
// system, serials below 60 count from 1899-12-31 (Excel's fictitious
// 1900-02-29 is serial 60, shown as 1900-02-28); the 1904 system counts from
// 1904-01-01. Empty when the date falls outside the years 1 to 9999.
std::string date_text(double serial, bool date1904);

// How a number format shows a number.
enum class NumberShape { NUMBER, DATE, ELAPSED };

// The shape of a built-in format id (no custom code) or of a custom format
// code: a date or time when it shows a year, month, day, hour, minute or
// second outside quoted text, escapes and bracketed parts; ELAPSED when it
// also holds an elapsed-time part such as [h].
NumberShape builtin_shape(int id);
NumberShape format_shape(std::string_view code);

// One line of cell text: every CR LF, lone CR and LF becomes one space.
std::string one_line(std::string_view text);

// Resolves the _xHHHH_ escapes that the package format uses for characters
// XML cannot carry (as "_x000D_" for CR); "_x005F_" escapes an underscore.
std::string unescape_ooxml(std::string_view text);

}  // namespace zelmo
