/*
 * Exposes the recent-folder list to the page: each method passes its captured context, plus the
 * path for adding and removing, to the function of the same name and returns its answer.
 */
#include "app/methods/recent.h"

#include <string>

#include "app/recent.h"
#include "web/bind.h"

namespace zelmo {

void register_recent_methods(Bridge& bridge, const AppContext& ctx) {
  bridge.add("recent_list", bind_method([ctx] { return recent_list(ctx); }));
  bridge.add("recent_add",
             bind_method([ctx](const std::string& path) { return recent_add(ctx, path); }));
  bridge.add("recent_remove",
             bind_method([ctx](const std::string& path) { return recent_remove(ctx, path); }));
  bridge.add("recent_clear", bind_method([ctx] { return recent_clear(ctx); }));
}

}  // namespace zelmo
