// The favourite-folder methods of the bridge (add_favorite, rename_favorite,
// remove_favorite). Each answers the record {ok, error, favorites}: `ok`
// exactly when `error` is empty, and the favourites read afresh from the
// settings file, even after a failure. Registered once at start-up; blocking
// file I/O on a bridge call's own thread.
#pragma once

#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "config/settings.h"
#include "web/bridge.h"

namespace zelmo {

json favorites_json(const std::vector<Favorite>& favorites);

json add_favorite(const AppContext& ctx, const std::string& name, const std::string& path);
json rename_favorite(const AppContext& ctx, long long idx, const std::string& path,
                     const std::string& name);
json remove_favorite(const AppContext& ctx, long long idx, const std::string& path);

void register_favorite_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
