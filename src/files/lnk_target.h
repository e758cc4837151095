// The targets of shortcuts, for opening a shortcut to a folder inside the
// program and for the list's shortcut icons. Windows asks the shell's
// automation object; Linux reads .lnk files itself (they arrive from Windows
// shares), .desktop links and symbolic links. A shortcut that cannot be read
// answers "" and logs one "[lnk]" line. Blocks on file reads; any thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/app_context.h"

namespace zelmo {

// True when the item at `path` is a shortcut whose target the list shows:
// names ending in ".lnk" or ".url" (any case); on Linux also desktop links
// (".desktop") and symbolic links, the desktop's own shortcuts.
bool is_shortcut(const std::string& path);

// The target of the shortcut at `path`, or "" when it has none or cannot be read.
std::string lnk_target(const AppContext& ctx, const std::string& path);

// The target of each path, "" for those that failed; reads the batch with
// one automation object where the platform has one.
std::map<std::string, std::string> lnk_targets(const AppContext& ctx,
                                               const std::vector<std::string>& paths);

}  // namespace zelmo
