// The misread dictionary: a CSV file of strings recognition gets wrong and
// their corrections, edited by users and applied to every recognised text
// when it is read (never stored), so a corrected row takes effect at once.
// Blocking file access in ocr_fix_read; the rest is pure; any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "config/settings.h"

namespace zelmo {

inline constexpr std::string_view OCR_FIX_FILE = "ocr_fix.csv";
// Shipped with the program and copied to the default place when that has no
// dictionary yet.
inline constexpr std::string_view OCR_FIX_SEED = "初期誤読辞書.csv";

struct OcrFix {
  std::string misread;
  std::string correct;  // empty: the misread string is deleted
  bool operator==(const OcrFix&) const = default;
};
using OcrFixes = std::vector<OcrFix>;

// The dictionary's place: the expanded `ocr_fix` setting, else ocr_fix.csv in
// the program folder.
std::filesystem::path ocr_fix_path(const AppContext& ctx, const Settings& cfg);

// The dictionary's rows in file order. The default place receives the seed
// first when it has no file (a failed copy is given up silently); a place that
// is no file, or text in neither UTF-8 nor code page 932, gives no rows.
// Throws FileError (or std::runtime_error for a broken quoted field) when the
// file cannot be read.
OcrFixes ocr_fix_read(const AppContext& ctx, const Settings& cfg);

// The rows of the dictionary's decoded text: comment rows ("#" after leading
// blanks), rows with an empty first column and the header 誤読,正しい are
// passed over; a missing second column is the empty string.
OcrFixes ocr_fix_rows(std::string_view text);

// The text with every row applied: longest misread string first (rows of the
// same length in file order), each replacing every occurrence left to right
// in what the rows before it left.
std::string ocr_fix_text(std::string_view text, const OcrFixes& fixes);

}  // namespace zelmo
