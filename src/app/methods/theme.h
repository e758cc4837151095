// The colour-scheme methods: set_theme stores the scheme the page picked and
// its history in the settings file, theme_history answers that history, and
// paint_title paints the window's title bar in the colour the page asks for.
// Registered once at start-up; each call runs on its own bridge thread
// (blocking file I/O); painting only posts to the window's thread.
#pragma once

#include <functional>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"
#include "web/web_window.h"

namespace zelmo {

// The history as the page takes it: [[theme, bg, bar, title colour], …],
// newest first.
json theme_history_json(const AppContext& ctx);

// `window` answers the window as it is at the time of the call (null before
// it exists).
void register_theme_methods(Bridge& bridge, const AppContext& ctx,
                            std::function<WebWindow*()> window);

}  // namespace zelmo
