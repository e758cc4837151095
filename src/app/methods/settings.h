// The page's start-up methods: get_settings, the settings record read afresh
// from the settings file at every call, and jslog, the page's own log line.
// Registered once at start-up; each call runs on its bridge call's own thread
// (blocking file I/O).
#pragma once

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {

// The record the page starts from and reloads: start folder, favourites,
// drives, the settings the page applies and the version text.
json settings_record(const AppContext& ctx, bool second_window);

void register_settings_methods(Bridge& bridge, const AppContext& ctx, bool second_window);

}  // namespace zelmo
