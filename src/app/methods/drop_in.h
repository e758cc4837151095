// Files dropped on the window reach the page as qxDropIn(paths, inner), where
// inner tells a drop that ends the program's own drag out of its list.
// setup_drop_in() is called once by the request watcher after the page has
// loaded; the drop handler then runs on the window's thread and never blocks.
#pragma once

#include "common/app_context.h"
#include "files/drag_record.h"
#include "web/web_window.h"

namespace zelmo {

// `ctx`, `window` and `record` must live as long as the window takes drops.
void setup_drop_in(const AppContext& ctx, WebWindow& window, DragRecord& record = DRAG_OUT,
                   const SecondsClock& clock = steady_seconds);

}  // namespace zelmo
