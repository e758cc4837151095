// The total size of a folder tree for the page's size command, counted in a
// worker thread under the size_timeout_sec limit, so a huge or stalled tree
// gives a partial answer instead of none. Called by the bridge from its call
// threads; safe from any thread (each call has its own worker and record).
#pragma once

#include <string>

#include "common/app_context.h"
#include "common/json.h"

namespace zelmo {

// Counts the tree under `path` (used as given): {size, files, dirs, cloud,
// errors, partial, sec}. Links and reparse-point folders are not entered;
// unreadable entries and folders count as errors; partial is set when the
// time limit ended the count.
json get_folder_size(const AppContext& ctx, const std::string& path);

}  // namespace zelmo
