// Path expansion for paths from the settings file and from the page: quotes
// removed, "~" and environment variables expanded, and the standard Desktop,
// Documents and Downloads locations redirected to where those folders really
// are (often inside a synchronised cloud folder).
// Safe from any thread; the known-folder cache is shared and filled lazily.
#pragma once

#include <string>
#include <string_view>

#include "common/app_context.h"
#include "common/paths.h"

namespace zelmo {

// Expands with the native path style and the real known folders.
std::string expand(const AppContext& ctx, std::string_view p);

// The real location of "Desktop", "Documents" or "Downloads", or the empty
// string. Looked up once per process (an empty answer included) and logged.
std::string known_folder(const AppContext& ctx, std::string_view name);

// What the system says about one known folder: its own answer (or the error
// text of the failed question) and the per-user registered location with its
// variables already expanded (empty when there is none).
struct KnownFolderProbe {
  std::string system;
  std::string system_error;
  std::string registered;
};

// Platform part: asks the system about a known folder.
KnownFolderProbe probe_known_folder(std::string_view name);

// The choice between the two answers: the registered location wins when it is
// not empty, is an existing folder and differs from `standard`.
std::string choose_known_folder(const KnownFolderProbe& probe, std::string_view standard,
                                PathStyle style);

// Steps 1-4 of expansion with the style, profile folder and known-folder
// lookup passed in, so the Windows rules are tested on any host.
struct ExpandEnv {
  PathStyle style;
  std::string profile;  // empty when unknown
  // Answers the real location of a known folder, or "".
  std::string (*known)(void* data, std::string_view name);
  void* data;
};
std::string expand_with(std::string_view p, const ExpandEnv& env);

// Replaces %NAME%, $NAME and ${NAME} by environment values; names ignore
// case; an unset name stays as written.
std::string expand_variables(std::string_view s);

// For tests: forget the cached known folders.
void reset_known_folder_cache();

}  // namespace zelmo
