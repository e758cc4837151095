/*
 * Offers two ways to send items to the recycle bin, both built on send_to_recycle_bin and both
 * taking an empty outcome message as success. to_recycle_bin has it stop at a failure and throws
 * the message; trash_items has it go on past failures, logs the outcome and returns a report, or
 * empty text when all went well.
 */
#include "files/recycle_bin.h"

#include <stdexcept>

namespace zelmo {

namespace {

const ReportWords TRASH_WORDS = {"ごみ箱へ送った項目：", "送れなかった項目：", "をごみ箱へ",
                                 "は送れませんでした"};

}  // namespace

std::string refusal_text(Refusal kind, std::string_view system_text) {
  switch (kind) {
    case Refusal::no_trash:
      return "この場所にはごみ箱がありません";
    case Refusal::access_denied:
      return "アクセスが拒否されました";
    case Refusal::not_found:
      return "項目が見つかりません";
    // Has no wording of its own and falls through to the system's text.
    case Refusal::other:
      break;
  }
  return std::string(system_text);
}

std::string trash_failure_message(std::string_view reason) {
  return "ごみ箱へ送れませんでした（" + std::string(reason) + "）";
}

const char* const NO_TRASH_MESSAGE = "ごみ箱へ送れませんでした（この場所にはごみ箱がありません）";

void to_recycle_bin(const std::vector<std::string>& paths) {
  const ItemsOutcome outcome = send_to_recycle_bin(paths, OnFailure::stop);
  if (!outcome.message.empty()) throw std::runtime_error(outcome.message);
}

std::string trash_items(const AppContext& ctx, const std::vector<std::string>& paths) {
  const ItemsOutcome outcome = send_to_recycle_bin(paths, OnFailure::go_on);
  if (outcome.message.empty()) {
    ctx.log("[delete] " + std::to_string(paths.size()) + "件をごみ箱へ");
    return "";
  }
  ctx.log("[delete] " + report_log(outcome, TRASH_WORDS));
  return report_answer(outcome, TRASH_WORDS);
}

}  // namespace zelmo
