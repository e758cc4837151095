// What became of each item of a delete (to the Trash or for good), and the
// texts that tell the user and the log about it. Built by the recycle bin and
// the permanent deletion; pure string work, any thread.
#pragma once

#include <string>
#include <vector>

namespace zelmo {

struct ItemFailure {
  std::string path;
  // Why this item stayed, in the user's words; empty when it was not tried
  // because another item stopped the whole operation.
  std::string reason;
};

struct ItemsOutcome {
  std::vector<std::string> done;    // full paths, in the order given
  std::vector<ItemFailure> failed;  // full paths, in the order given
  std::string message;              // the first line for the user; "" when all were done
};

// The words of one kind of delete for its answer and its log line.
struct ReportWords {
  const char* done_list;    // answer line naming the items that were done
  const char* failed_list;  // answer line naming the items that stayed
  const char* done_log;     // "{n}件{done_log}" in the log
  const char* failed_log;   // "{n}件{failed_log}" in the log
};

// "" when every item was done. Otherwise the message, and when more than one
// item was asked for and the items did not all fail alike, a line naming the
// items that were done and one naming those that stayed (each with its own
// reason when the reasons differ), so the user knows what is where.
std::string report_answer(const ItemsOutcome& outcome, const ReportWords& words);

// One log line (without the "[delete] " tag) naming every item by its full
// path, the failed ones with their reasons.
std::string report_log(const ItemsOutcome& outcome, const ReportWords& words);

}  // namespace zelmo
