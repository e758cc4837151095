#include "search/grep_speed.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "common/file_io.h"
#include "common/json.h"
#include "common/text.h"
#include "ocr/grep_ocr.h"

namespace zelmo {

namespace {

constexpr std::array<std::string_view, GREP_KIND_COUNT> KEYS = {"text", "book", "pdf", "img_new",
                                                                "img_cached"};
constexpr std::array<std::string_view, GREP_KIND_COUNT> LABELS = {
    "テキスト", "Excel", "PDF", "画像（初めて読む）", "画像（読み取り済み）"};
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

std::size_t index_of(GrepKind kind) { return static_cast<std::size_t>(kind); }

// The shortest decimal that reads back to the same double, in plain form
// and always with a digit after the point: 4.0, 0.2615.
std::string decimal_text(double value) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0.0";  // beyond any seconds per file a search can measure
  std::string text(buf, end);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// Rounds to four decimals the way the decimal text of the exact value
// rounds (ties of the binary value to even), so the file keeps short
// numbers.
double round4(double value) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
  if (ec != std::errc()) return value;
  double rounded = value;
  std::from_chars(buf, end, rounded);
  return rounded;
}

std::optional<json> read_table_file(const std::filesystem::path& file) {
  std::optional<std::string> bytes;
  try {
    bytes = read_file(file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // A byte order mark makes the file malformed as a whole (the JSON reader
  // would skip it silently).
  if (!bytes || starts_with(*bytes, UTF8_BOM) || !is_valid_utf8(*bytes)) return std::nullopt;
  json doc = json::parse(*bytes, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

}  // namespace

std::string_view kind_key(GrepKind kind) { return KEYS[index_of(kind)]; }

std::string_view kind_label(GrepKind kind) { return LABELS[index_of(kind)]; }

std::filesystem::path grep_speed_path(const AppContext& ctx) {
  return ctx.data_file(GREP_SPEED_FILE);
}

GrepSpeed grep_speed_load(const std::filesystem::path& file) {
  GrepSpeed speed = GREP_SPEED_DEFAULT;
  std::optional<json> doc = read_table_file(file);
  if (!doc) return speed;
  for (std::size_t i = 0; i < GREP_KIND_COUNT; ++i) {
    auto it = doc->find(std::string(KEYS[i]));
    if (it == doc->end() || !it->is_number()) continue;
    double value = it->get<double>();
    if (std::isfinite(value) && value >= 0) speed[i] = value;
  }
  return speed;
}

void grep_speed_save(const std::filesystem::path& file, const GrepTotals& totals) {
  GrepSpeed speed = grep_speed_load(file);
  for (std::size_t i = 0; i < GREP_KIND_COUNT; ++i) {
    const KindTotal& total = totals[i];
    if (total.files < 1) continue;
    double mean = total.seconds / static_cast<double>(total.files);
    speed[i] = round4(speed[i] * 0.5 + mean * 0.5);
  }
  std::string text = "{\r\n";
  for (std::size_t i = 0; i < GREP_KIND_COUNT; ++i) {
    text += " \"";
    text += KEYS[i];
    text += "\": ";
    text += decimal_text(speed[i]);
    text += i + 1 < GREP_KIND_COUNT ? ",\r\n" : "\r\n";
  }
  text += "}\r\n";
  try {
    write_file_atomic(file, text);
  } catch (const std::exception&) {
    // The table only tunes the estimate; the next search writes it again.
  }
}

GrepKind grep_kind(const std::string& path, GrepOcr* ocr,
                   const std::vector<std::string>& img_exts) {
  std::string lower = to_lower(path);
  for (const std::string& ext : img_exts) {
    if (ends_with(lower, ext)) {
      return ocr && ocr->has_cache(path) ? GrepKind::img_cached : GrepKind::img_new;
    }
  }
  if (ends_with(lower, ".xlsx") || ends_with(lower, ".xlsm")) return GrepKind::book;
  if (ends_with(lower, ".pdf")) return GrepKind::pdf;
  return GrepKind::text;
}

}  // namespace zelmo
