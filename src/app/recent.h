// The recent-folders list, zelmo_recent.txt in the program folder: one path
// per line, newest first, as the page gave it, at most `recent_max` entries
// after an addition. Every read-change-write holds one process-wide lock;
// reading alone takes none. Blocking file I/O; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/paths.h"

namespace zelmo {

inline constexpr const char* RECENT_FILE_NAME = "zelmo_recent.txt";

// Two entries name the same folder when their keys are equal: trailing
// separators removed; on Windows also lower-cased with "/" as "\".
std::string recent_key(std::string_view path, PathStyle style);

std::vector<std::string> recent_list(const AppContext& ctx);
bool recent_add(const AppContext& ctx, const std::string& path);
std::vector<std::string> recent_remove(const AppContext& ctx, const std::string& path);
std::vector<std::string> recent_clear(const AppContext& ctx);

}  // namespace zelmo
