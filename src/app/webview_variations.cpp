/*
 * Clears trial settings in two steps: it deletes four named files from the EBWebView folder, then
 * drops the matching top-level members from the JSON in Local State. Both steps add to one list,
 * which ends up as a single log line. A file that cannot be deleted or a Local State that cannot
 * be parsed is logged, and the rest still runs.
 */
#include "app/webview_variations.h"

#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/json.h"

namespace zelmo {

namespace fs = std::filesystem;

void clear_webview_variations(const AppContext& ctx, const fs::path& storage) {
  const fs::path dir = storage / "EBWebView";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;

  std::vector<std::string> removed;
  for (const char* name :
       {"Variations", "VariationsSeedV2", "VariationsSafeSeedV2", "VariationsRuntimeSeedV2"}) {
    const fs::path file = dir / name;
    // symlink_status looks at the link itself, so a dangling link is still found and removed.
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    if (fs::remove(file, ec)) {
      removed.push_back(name);
    } else {
      ctx.log(std::string("[variations] ") + name + " を消せません: " + ec.message());
    }
  }

  const fs::path state = dir / "Local State";
  if (fs::exists(state, ec)) {
    try {
      std::optional<std::string> bytes = read_file(state);
      json doc = json::parse(bytes.value_or(""));
      size_t n = 0;
      if (doc.is_object()) {
        for (auto it = doc.begin(); it != doc.end();) {
          // rfind from position 0 matches only a prefix: "variations_seed" goes, while
          // "user_experience_metrics" stays along with any "variations" nested inside it.
          if (it.key().rfind("variations", 0) == 0) {
            it = doc.erase(it);
            ++n;
          } else {
            ++it;
          }
        }
      }
      // With no match the file is not rewritten, since dump() would change its spacing.
      if (n > 0) {
        write_file_atomic(state, doc.dump());
        removed.push_back("Local State の " + std::to_string(n) + " 項目");
      }
    } catch (const std::exception& e) {
      ctx.log(std::string("[variations] Local State を直せません: ") + e.what());
    }
  }

  if (removed.empty()) return;
  std::string joined;
  for (const std::string& r : removed) joined += (joined.empty() ? "" : "、") + r;
  ctx.log("[variations] 試験機能の設定を消しました: " + joined);
}

}  // namespace zelmo
