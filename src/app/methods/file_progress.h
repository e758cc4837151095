// The bridge methods around long file work: op_progress and op_cancel, which
// the page polls and calls from other bridge threads while its paste, move or
// delete runs under an id the page chose, and paste_clashes, the details the
// overwrite dialog shows for both sides. Registered once by Api; any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "files/op_progress.h"
#include "web/bridge.h"

namespace zelmo {

// The answer of op_progress for one operation's counters: running,
// cancelled, bytes_done, bytes_total (null while unknown), items_done,
// items_total, current, elapsed and rest (seconds, null while unknown).
json op_progress_json(const OpSnapshot& s);

// Runs `work` as the operation `id` on this thread: its record is reachable
// by op_progress and op_cancel meanwhile, the bytes of `paths` are counted
// within the listing's time limit, and the record goes when the work ends.
// An empty id runs the work as it is, with no record.
json run_as_operation(const AppContext& ctx, const std::string& id,
                      const std::vector<std::string>& paths, const std::function<json()>& work);

// For each item of `paths` whose name is taken in `dest` (paste_conflicts'
// rule): {name, src, dst}, each side {dir, size, mtime} with size null for a
// folder and either null when it cannot be read.
json paste_clashes(const std::vector<std::string>& paths, const std::string& dest);

void register_file_progress_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
