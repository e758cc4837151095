// Path expansion for paths from the settings file and from the page: quotes
// removed, "~" and environment variables expanded, and the standard Desktop,
// Documents and Downloads locations redirected to where those folders really
// are (often inside a synchronised cloud folder).
// Safe from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/app_context.h"
#include "common/paths.h"

namespace zelmo {

// Expands with the native path style and the real known folders.
std::string expand(const AppContext& ctx, std::string_view p);

// Steps 1-4 of expansion with the style, profile folder and known-folder
// lookup passed in, so the Windows rules are tested on any host.
struct ExpandEnv {
  PathStyle style;
  std::string profile;  // empty when unknown
  // Answers the real location of a known folder, or "".
  std::function<std::string(std::string_view name)> known;
};
std::string expand_with(std::string_view p, const ExpandEnv& env);

// Replaces %NAME%, $NAME and ${NAME} by environment values; names ignore
// case; an unset name stays as written.
std::string expand_variables(std::string_view s);

}  // namespace zelmo
