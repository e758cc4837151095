// The recent-folder methods of the bridge (recent_list, recent_add,
// recent_remove, recent_clear) over the list in app/recent. Registered once at
// start-up; each call runs on its bridge call's own thread (blocking file I/O).
#pragma once

#include "common/app_context.h"
#include "web/bridge.h"

namespace zelmo {

void register_recent_methods(Bridge& bridge, const AppContext& ctx);

}  // namespace zelmo
