#include "ocr/ocr_fix.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "common/cp932.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

// The CSV rows of the text, fields exactly as written: a field may be enclosed
// in double quotes, "" inside it standing for one quote, and may then span
// lines. Line ends are LF by now.
std::vector<std::vector<std::string>> csv_rows(std::string_view text) {
  enum class State { start_field, in_field, in_quotes, quote_in_quotes };
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  State state = State::start_field;
  bool row_started = false;
  auto end_field = [&] {
    row.push_back(std::move(field));
    field.clear();
    state = State::start_field;
  };
  auto end_row = [&] {
    if (row_started) end_field();
    rows.push_back(std::move(row));
    row.clear();
    row_started = false;
    state = State::start_field;
  };
  for (const char c : text) {
    switch (state) {
      case State::start_field:
        if (c == '\n') {
          end_row();
        } else if (c == '"') {
          state = State::in_quotes;
          row_started = true;
        } else if (c == ',') {
          row_started = true;
          end_field();
        } else {
          field += c;
          state = State::in_field;
          row_started = true;
        }
        break;
      case State::in_field:
        if (c == ',') {
          end_field();
        } else if (c == '\n') {
          end_row();
        } else {
          field += c;
        }
        break;
      case State::in_quotes:
        if (c == '"') {
          state = State::quote_in_quotes;
        } else {
          field += c;
        }
        break;
      case State::quote_in_quotes:
        if (c == '"') {
          field += '"';
          state = State::in_quotes;
        } else if (c == ',') {
          end_field();
        } else if (c == '\n') {
          end_row();
        } else {
          // Text after the closing quote belongs to the same field.
          field += c;
          state = State::in_field;
        }
        break;
    }
  }
  if (state == State::in_quotes) throw std::runtime_error("CSV: 引用符が閉じていません");
  if (row_started) end_row();
  return rows;
}

// CR LF and a lone CR read as LF, inside quoted fields too.
std::string lf_only(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// UTF-8 (a byte order mark allowed), else code page 932; nothing when the
// bytes are neither.
std::optional<std::string> decode_dictionary(std::string_view bytes) {
  if (std::optional<std::string> utf8 = utf8_strict(strip_bom(bytes))) return utf8;
  std::string text = decode_cp932(bytes);
  // The code page has no U+FFFD of its own: one in the result marks bytes it
  // does not define.
  if (text.find("\xEF\xBF\xBD") != std::string::npos) return std::nullopt;
  return text;
}

// A first copy of the shipped dictionary, byte for byte; any failure leaves
// the place empty and is not reported.
void copy_seed(const AppContext& ctx, const fs::path& target) {
  try {
    std::optional<fs::path> seed = ctx.shipped(OCR_FIX_SEED);
    if (!seed) return;
    std::optional<std::string> bytes = read_file(*seed);
    if (bytes) write_file_atomic(target, *bytes);
  } catch (const std::exception&) {
  }
}

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += decode_utf8_at(s, i).size) ++n;
  return n;
}

}  // namespace

fs::path ocr_fix_path(const AppContext& ctx, const Settings& cfg) {
  if (!cfg.ocr_fix.empty()) return path_from_utf8(expand(ctx, cfg.ocr_fix));
  return ctx.data_file(OCR_FIX_FILE);
}

OcrFixes ocr_fix_read(const AppContext& ctx, const Settings& cfg) {
  const fs::path place = ocr_fix_path(ctx, cfg);
  std::error_code ec;
  // A dictionary named in the settings is the user's own: it never gets the seed.
  if (cfg.ocr_fix.empty() && !fs::exists(place, ec) && !ec) copy_seed(ctx, place);
  if (!fs::is_regular_file(place, ec)) return {};
  std::optional<std::string> bytes = read_file(place);
  if (!bytes) return {};
  std::optional<std::string> text = decode_dictionary(*bytes);
  if (!text) return {};
  return ocr_fix_rows(*text);
}

OcrFixes ocr_fix_rows(std::string_view text) {
  OcrFixes fixes;
  for (std::vector<std::string>& row : csv_rows(lf_only(text))) {
    if (row.empty() || row[0].empty()) continue;
    if (starts_with(trim_left(row[0]), "#")) continue;
    std::string correct = row.size() > 1 ? std::move(row[1]) : std::string();
    if (row.size() > 1 && trim(row[0]) == "誤読" && trim(correct) == "正しい") continue;
    fixes.push_back({std::move(row[0]), std::move(correct)});
  }
  return fixes;
}

std::string ocr_fix_text(std::string_view text, const OcrFixes& fixes) {
  std::vector<const OcrFix*> order;
  order.reserve(fixes.size());
  for (const OcrFix& fix : fixes) order.push_back(&fix);
  std::stable_sort(order.begin(), order.end(), [](const OcrFix* a, const OcrFix* b) {
    return code_points(a->misread) > code_points(b->misread);
  });
  std::string out(text);
  for (const OcrFix* fix : order) {
    if (!fix->misread.empty()) out = replace_all(out, fix->misread, fix->correct);
  }
  return out;
}

}  // namespace zelmo
