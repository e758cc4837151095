// The kinds of file a content search reads, their labels, and the learned
// seconds per file of each kind kept in zelmo_grep_speed.json in the program
// folder. Loading and saving block on that file; no shared state (two
// searches ending together each write, the later write wins).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"

namespace zelmo {

class GrepOcr;

// In the fixed order of the speed file and the estimate.
enum class GrepKind { text, book, pdf, img_new, img_cached };
inline constexpr std::size_t GREP_KIND_COUNT = 5;
inline constexpr std::array<GrepKind, GREP_KIND_COUNT> GREP_KINDS = {
    GrepKind::text, GrepKind::book, GrepKind::pdf, GrepKind::img_new, GrepKind::img_cached};

// "text", "book", "pdf", "img_new", "img_cached".
std::string_view kind_key(GrepKind kind);
// The label the page shows: "テキスト", "Excel", "PDF", …
std::string_view kind_label(GrepKind kind);

// Seconds per file, indexed by the kind's position.
using GrepSpeed = std::array<double, GREP_KIND_COUNT>;
inline constexpr GrepSpeed GREP_SPEED_DEFAULT = {0.01, 0.4, 0.4, 4.0, 0.01};

// What one search spent on each kind: every file taken up counts, also the
// skipped ones.
struct KindTotal {
  double seconds = 0;
  std::int64_t files = 0;
};
using GrepTotals = std::array<KindTotal, GREP_KIND_COUNT>;

inline constexpr std::string_view GREP_SPEED_FILE = "zelmo_grep_speed.json";
std::filesystem::path grep_speed_path(const AppContext& ctx);

// The table: built-in values overridden member by member by the file.
GrepSpeed grep_speed_load(const std::filesystem::path& file);
// Blends the totals into the table read afresh and writes it; a failure to
// write is ignored.
void grep_speed_save(const std::filesystem::path& file, const GrepTotals& totals);

// The kind of one file (UTF-8 path); `ocr` may be null.
GrepKind grep_kind(const std::string& path, GrepOcr* ocr, const std::vector<std::string>& img_exts);

}  // namespace zelmo
