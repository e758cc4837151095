// The real locations of the Desktop, Documents and Downloads folders, which
// the user or an administrator may have moved (often into a synchronised
// cloud folder): the system's answer, the per-user registered location, and
// the choice between them.
// Safe from any thread; the cache is shared and filled lazily.
#pragma once

#include <string>
#include <string_view>

#include "common/app_context.h"
#include "common/paths.h"

namespace zelmo {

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

// For tests: forget the cached known folders.
void reset_known_folder_cache();

}  // namespace zelmo
