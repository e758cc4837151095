// The address bar's question before it moves: does the typed path name a
// folder, a file or nothing (path_kind, a method of our own). Registered once
// by Api at start-up; each call runs on its own bridge thread and waits for
// the file system at most the settings' folder time limit.
#pragma once

#include <string>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {

// {"path": the expanded path, "kind": "folder" | "file" | "missing" | "unknown"};
// "unknown" when the file system did not answer in time or refused to say.
json path_kind(const AppContext& ctx, const std::string& path, double wait_sec);

void register_address_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
