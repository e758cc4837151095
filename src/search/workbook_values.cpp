// Value text of workbook cells. Numbers follow Python's repr and dates the
// conversion of the openpyxl reader, so a hit reads as users of that reader
// have always seen it.
#include "search/workbook_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "common/text.h"

namespace zelmo {
namespace {

constexpr std::int64_t MS_PER_DAY = 86'400'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, so that the leap day is its last day; January and
  // February belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Counted from March as month 0, (153 * n + 2) / 5 gives the days before month n: 0 for March,
  // 31 for April, 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the days in 400 years, 719468 the days from 0000-03-01 to 1970-01-01. For 1970-01-01
  // itself era is 4 and doe 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The divisions take the leap days out of doe before dividing by 365; without that, day counts
  // late in the era would give a year too many.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Expects a count from 0 to below MS_PER_DAY, which date_text ensures; hours are not wrapped at
// 24.
std::string clock_text(std::int64_t ms) {
  char buffer[32];
  const auto seconds = ms / 1000;
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld",
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  std::string text = buffer;
  if (ms % 1000 != 0) {
    std::snprintf(buffer, sizeof buffer, ".%03lld000", static_cast<long long>(ms % 1000));
    text += buffer;
  }
  return text;
}

// The code unit of an escape "_xHHHH_" at `at`, or -1.
long escape_at(std::string_view text, std::size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
    return -1;
  }
  unsigned value = 0;
  const char* first = text.data() + at + 2;
  const auto [end, fault] = std::from_chars(first, first + 4, value, 16);
  // from_chars stops at the first character that is no hex digit, so the end check demands all
  // four.
  if (fault != std::errc() || end != first + 4) return -1;
  return static_cast<long>(value);
}

}  // namespace

// Takes the shortest round-trip digits and the decimal exponent from to_chars, then only places
// the point: -2.75e-7 becomes a minus sign, digits 275 and exponent -7.
std::string float_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto [end, fault] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (fault != std::errc()) return "nan";  // cannot happen: the buffer holds any double
  // Shortest scientific form: [-]d[.ddd]e±XX.
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_at + 1);
  // from_chars accepts a minus sign but no plus.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  if (exponent >= -4 && exponent < 16) {
    if (exponent >= 0) {
      const auto int_len = static_cast<std::size_t>(exponent) + 1;
      // Too few digits for the integer part: 1e15 has the digit 1 and int_len 16, so 15 zeros
      // follow and then .0.
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, int_len);
        out += '.';
        out += digits.substr(int_len);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  char exp_buffer[16];
  std::snprintf(exp_buffer, sizeof exp_buffer, "e%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return out + exp_buffer;
}

// Ignores the locale. `value` means something only after true, since text such as 12kg writes 12
// and still returns false. A number beyond double's range is refused too.
bool parse_number(std::string_view stored, double& value) {
  std::string_view text = trim_spaces(stored);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  return fault == std::errc() && end == text.data() + text.size();
}

std::string number_text(std::string_view stored) {
  const std::string_view text = trim_spaces(stored);
  if (text.find_first_of(".eE") == std::string_view::npos) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    bool all_digits = !digits.empty();
    for (char c : digits) all_digits = all_digits && is_digit(c);
    if (all_digits) {
      // Integers of any length keep their digits; only the form is normal.
      const std::size_t first = digits.find_first_not_of('0');
      if (first == std::string_view::npos) return "0";
      return (negative ? "-" : "") + std::string(digits.substr(first));
    }
  }
  double value = 0;
  if (!parse_number(text, value)) return std::string(stored);
  return float_text(value);
}

std::string date_text(double serial, bool date1904) {
  // Also keeps the conversions to integers below in range. 1e8 days are over 270000 years, so this
  // turns away no date within years 1 to 9999.
  if (!std::isfinite(serial) || std::fabs(serial) > 1e8) return "";
  // divmod(serial, 1) as Python does it: the fraction is never negative.
  double fraction = std::fmod(serial, 1.0);
  double day = serial - fraction;
  // fmod keeps the sign of serial: -1.25 splits into -0.25 and -1, corrected here to 0.75 and -2.
  if (fraction < 0) {
    fraction += 1.0;
    day -= 1.0;
  }
  day = std::floor(day + 0.5);
  // Rounded to the millisecond, halves to even, like Python's round().
  const auto ms = static_cast<std::int64_t>(std::nearbyint(fraction * 86400 * 1000));
  // A time that rounds up to a full day is no longer a time of day; it goes on and is written as a
  // date.
  if (serial >= 0 && serial < 1 && ms < MS_PER_DAY) return clock_text(ms);
  auto days = static_cast<std::int64_t>(day);
  // Excel counts a 1900-02-29 that never was: serials before it are a day
  // later than a plain count from 1899-12-30 gives.
  if (!date1904 && serial > 0 && serial < 60) days += 1;
  // Adds 1 only when rounding filled the day; the clock then shows 00:00:00 through the remainder
  // below.
  days += ms / MS_PER_DAY;
  const std::int64_t epoch = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned mday = 0;
  civil_from_days(epoch + days, year, month, mday);
  if (year < 1 || year > 9999) return "";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u ", static_cast<long long>(year), month,
                mday);
  return buffer + clock_text(ms % MS_PER_DAY);
}

NumberShape builtin_shape(int id) {
  // Tested first, since 46 also lies in the date range 45 to 47.
  if (id == 46) return NumberShape::ELAPSED;  // [h]:mm:ss
  // The date and time formats, the East Asian ones (27–36, 50–58) included.
  const bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
                    (id >= 50 && id <= 58);
  return date ? NumberShape::DATE : NumberShape::NUMBER;
}

NumberShape format_shape(std::string_view code) {
  bool date = false;
  bool elapsed = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // an escaped, spacing or filling character stands for itself
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      // [h], [mm], [ss]: elapsed time; anything else is a colour, a
      // condition or a locale.
      const char first = inside.empty() ? '\0' : static_cast<char>(inside.front() | 0x20);
      bool same = first == 'h' || first == 'm' || first == 's';
      // Every character must repeat the first, so [hh] passes while [Magenta] fails at its second
      // letter.
      for (char k : inside) same = same && static_cast<char>(k | 0x20) == first;
      if (same) elapsed = true;
      i = close;
    } else {
      const char lower = static_cast<char>(c | 0x20);
      if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') {
        date = true;
      }
    }
  }
  // Elapsed goes first because [h]:mm:ss sets both flags.
  if (elapsed) return NumberShape::ELAPSED;
  return date ? NumberShape::DATE : NumberShape::NUMBER;
}

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescape_ooxml(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const long unit = escape_at(text, i);
    if (unit < 0) {
      // Only one character is copied, so an escape may begin inside a failed one: _x12_x0041_
      // gives _x12A.
      out += text[i++];
      continue;
    }
    // Moves past the closing underscore and never rereads the result, so _x005F_x000D_ gives the
    // plain text _x000D_.
    i += 7;
    auto code = static_cast<char32_t>(unit);
    if (code >= 0xD800 && code < 0xDC00) {
      // The two halves of a surrogate pair must be adjacent escapes: D83D and DE00 give 0x10000 +
      // 0xF400 + 0x200 = 0x1F600. Otherwise `i` stays, and the next escape is read on its own.
      const long low = escape_at(text, i);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        i += 7;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xDC00 && code < 0xE000) {
      // A low half without a high one is no character and has no valid UTF-8 form.
      code = 0xFFFD;
    }
    append_utf8(out, code);
  }
  return out;
}

}  // namespace zelmo
