/*
 * Turns the outcome of a delete into a short answer for the user and a full line for the log. The
 * answer adds name lists below the message only when the message alone would not tell which items
 * went and which stayed; names are cut to their last part and long lists shortened. The log line
 * skips both cuts. Both texts share the helper that puts a reason in brackets, and neither changes
 * the outcome.
 */
#include "files/item_report.h"

#include "common/paths.h"

namespace zelmo {
namespace {

// A dialog shows the first names; the log keeps all of them.
constexpr std::size_t NAMES_SHOWN = 20;

std::string name_of(const std::string& path) {
  const std::string name = base_name(path, NATIVE_PATH_STYLE);
  return name.empty() ? path : name;
}

std::string with_reason(std::string text, const std::string& reason) {
  if (!reason.empty()) text += "（" + reason + "）";
  return text;
}

template <typename T, typename Text>
std::string name_list(const std::vector<T>& items, Text text) {
  std::string out;
  // Up to 20 names are shown in full. Above that the last place goes to the remainder, so 21 items
  // give 19 names and "ほか 2 件", and a remainder of 1 never appears.
  const std::size_t shown = items.size() <= NAMES_SHOWN ? items.size() : NAMES_SHOWN - 1;
  for (std::size_t i = 0; i < shown; ++i) out += (i ? "、" : "") + text(items[i]);
  if (shown < items.size()) out += "、ほか " + std::to_string(items.size() - shown) + " 件";
  return out;
}

// True for an empty list as well, since the loop then never reaches front().
bool all_alike(const std::vector<ItemFailure>& failed) {
  for (const ItemFailure& f : failed)
    if (f.reason != failed.front().reason) return false;
  return true;
}

}  // namespace

std::string report_answer(const ItemsOutcome& outcome, const ReportWords& words) {
  if (outcome.message.empty()) return "";
  const bool alike = all_alike(outcome.failed);
  // Nothing happened and every item stayed for the same reason: the message
  // says it all, and stays the exact text the page knows.
  if (outcome.done.empty() && alike) return outcome.message;
  std::string out = outcome.message;
  if (!outcome.done.empty())
    out += std::string("\n") + words.done_list + name_list(outcome.done, name_of);
  if (!outcome.failed.empty()) {
    out += std::string("\n") + words.failed_list +
           name_list(outcome.failed, [&](const ItemFailure& f) {
             // A reason common to all the failed items is not repeated after each name.
             return alike ? name_of(f.path) : with_reason(name_of(f.path), f.reason);
           });
  }
  return out;
}

std::string report_log(const ItemsOutcome& outcome, const ReportWords& words) {
  std::string out = std::to_string(outcome.done.size()) + "件" + words.done_log;
  // The colon comes only with a first path, so an empty list ends right after its words.
  for (std::size_t i = 0; i < outcome.done.size(); ++i) out += (i ? "、" : ": ") + outcome.done[i];
  out += " ／ " + std::to_string(outcome.failed.size()) + "件" + words.failed_log;
  for (std::size_t i = 0; i < outcome.failed.size(); ++i)
    out += (i ? "、" : ": ") + with_reason(outcome.failed[i].path, outcome.failed[i].reason);
  return out;
}

}  // namespace zelmo
