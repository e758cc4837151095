// Registers the bridge methods that start other programs (open_item,
// open_in_editor, open_pilmo, run_tool, reveal_terminal, open_ini); called once
// by Api at start-up. Each call runs on its own bridge thread and answers text.
#pragma once

#include <string>

#include "common/app_context.h"
#include "web/bridge.h"

namespace zelmo {

// Expands `path` like every path from the page, then opens it with its
// associated program (shell_open).
std::string open_item(const AppContext& ctx, const std::string& path);

void register_open_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
