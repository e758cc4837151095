// Registers the content-search methods of the bridge (grep_info,
// grep_estimate, grep, grep_progress, grep_cancel, grep_open); called once by
// Api at start-up. `grep` runs the whole search on its own bridge thread while
// grep_progress and grep_cancel arrive on others.
#pragma once

#include "common/app_context.h"
#include "common/json.h"
#include "search/grep_folder.h"
#include "web/bridge.h"

namespace zelmo {

// The search request for the page's `opts` record (absent or not a record:
// all defaults) with the limits and extension lists of `settings`.
GrepRequest grep_request(const Settings& settings, const std::string& folder,
                         const std::string& pattern, const json& opts);

void register_search_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
