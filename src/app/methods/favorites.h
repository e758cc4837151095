// The favourite-folder methods of the bridge. Each answers the record
// {ok, error, favorites}: `ok` exactly when `error` is empty, and the
// favourites read afresh from the settings file, even after a failure.
// Blocking file I/O; called on a bridge call's own thread.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "common/app_context.h"
#include "common/json.h"

namespace zelmo {

json favorites_json(const std::vector<Favorite>& favorites);

json add_favorite(const AppContext& ctx, const std::string& name, const std::string& path);
json rename_favorite(const AppContext& ctx, long long idx, const std::string& path,
                     const std::string& name);
json remove_favorite(const AppContext& ctx, long long idx, const std::string& path);

}  // namespace zelmo
