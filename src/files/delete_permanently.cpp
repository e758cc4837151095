/*
 * Checks the whole list first, then removes the paths one by one through the platform's
 * remove_item_tree, sorting them into done and failed as it goes. The outcome's message stays
 * empty as long as nothing has failed, so at the end it decides between a bare count in the log
 * with an empty answer, and a report built from both groups.
 */
#include "files/delete_permanently.h"

#include "common/paths.h"
#include "files/file_ops.h"
#include "files/item_report.h"

namespace zelmo {
namespace {

const ReportWords REMOVAL_WORDS = {"削除した項目：", "削除できなかった項目：", "を完全に削除",
                                   "は削除できませんでした"};

std::string refusal(const std::string& reason) { return "削除できませんでした（" + reason + "）"; }

// Deleting for good takes no guesses: a path that would depend on the
// program's working folder, or a whole drive, is refused before anything goes.
std::string unusable_path(const std::vector<std::string>& paths, PathStyle style) {
  for (const std::string& path : paths) {
    if (const auto why = path_refusal(path, style)) return *why;
    if (is_root(path, style) || base_name(path, style).empty())
      return refusal("ドライブやルートそのものは削除できません：" + path);
  }
  return "";
}

}  // namespace

std::string delete_permanently(const AppContext& ctx, const std::vector<std::string>& paths) {
  const PathStyle style = NATIVE_PATH_STYLE;
  if (std::string refused = unusable_path(paths, style); !refused.empty()) {
    ctx.log("[delete] " + refused);
    return refused;
  }
  ItemsOutcome outcome;
  for (const std::string& path : paths) {
    // The report keeps the path as the caller gave it; only the removal gets the normal form.
    std::string reason = remove_item_tree(normal_form(path, style));
    if (reason.empty()) {
      outcome.done.push_back(path);
      continue;
    }
    // Only the first reason becomes the message, and it is built here before the next line moves
    // `reason` away.
    if (outcome.message.empty()) outcome.message = refusal(reason);
    outcome.failed.push_back({path, std::move(reason)});
  }
  if (outcome.message.empty()) {
    ctx.log("[delete] " + std::to_string(paths.size()) + "件を完全に削除");
    return "";
  }
  ctx.log("[delete] " + report_log(outcome, REMOVAL_WORDS));
  return report_answer(outcome, REMOVAL_WORDS);
}

}  // namespace zelmo
