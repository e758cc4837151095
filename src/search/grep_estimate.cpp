/*
 * Lists the files a content search would take up, sorts them into kinds and multiplies each count
 * by the learned seconds for that kind. The counts, the speeds and GREP_KINDS share one index, so
 * their order must agree. A missing folder is answered before any of this work begins.
 */
#include "search/grep_estimate.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "config/expand.h"
#include "ocr/grep_ocr.h"
#include "search/grep_files.h"
#include "search/grep_folder.h"
#include "search/grep_speed.h"

namespace zelmo {

json grep_estimate(const AppContext& ctx, const Settings& settings, const std::string& folder,
                   bool recursive, const std::vector<std::string>& exts, bool show_hidden,
                   const std::vector<std::string>& img_exts) {
  const std::string root = grep_root(ctx, folder);
  if (root.empty()) return folder_missing(expand(ctx, folder));
  const GrepSpeed speed = grep_speed_load(grep_speed_path(ctx));
  std::optional<GrepOcr> ocr;
  // Made only when images are asked for; otherwise grep_kind below gets a null pointer.
  if (!img_exts.empty()) ocr.emplace(ctx, settings);

  std::vector<std::string> listed = exts;
  listed.insert(listed.end(), img_exts.begin(), img_exts.end());
  std::array<std::int64_t, GREP_KIND_COUNT> counts{};
  const std::vector<GrepEntry> files = grep_files(root, recursive, listed, show_hidden);
  for (const GrepEntry& f : files)
    ++counts[static_cast<std::size_t>(grep_kind(f.path, ocr ? &*ocr : nullptr, img_exts))];

  double seconds = 0;
  json kinds = json::array();
  for (std::size_t i = 0; i < GREP_KIND_COUNT; ++i) {
    // Kinds without files are left out, so an empty search gives an empty list and 0 seconds.
    if (counts[i] == 0) continue;
    seconds += static_cast<double>(counts[i]) * speed[i];
    kinds.push_back(json{
        {"kind", kind_key(GREP_KINDS[i])}, {"label", kind_label(GREP_KINDS[i])}, {"n", counts[i]}});
  }
  // Rounded to tenths: 0.44 seconds becomes 0.4.
  return json{{"ok", true},
              {"files", static_cast<std::int64_t>(files.size())},
              {"seconds", std::round(seconds * 10.0) / 10.0},
              {"kinds", std::move(kinds)}};
}

json grep_estimate_names() {
  return json{{"ok", true}, {"files", 0}, {"seconds", 0}, {"kinds", json::array()}};
}

}  // namespace zelmo
