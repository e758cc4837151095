// The time estimate shown before a content search: how many files of each
// kind the search would take up and how long that should take by the learned
// seconds per kind. Walks the tree as the search does and opens no file
// (images only consult the recognition cache). Runs on the calling thread.
#pragma once

#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "config/settings.h"

namespace zelmo {

// {ok, files, seconds, kinds: [{kind, label, n}]}, or {ok: false, message}
// for a folder that does not exist. Unlike the search, an extension in both
// lists counts as an image here. Throws std::runtime_error for anything else.
json grep_estimate(const AppContext& ctx, const Settings& settings, const std::string& folder,
                   bool recursive, const std::vector<std::string>& exts, bool show_hidden,
                   const std::vector<std::string>& img_exts);

// The estimate of a name-mode search: nothing to read.
json grep_estimate_names();

}  // namespace zelmo
