// Dragging rows of the page out of the window as files: the bridge method
// drag_out and its registration. The method runs on a bridge call's thread
// and only posts the drag to the window's thread; it never waits for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "files/drag_record.h"
#include "web/bridge.h"
#include "web/web_window.h"

namespace zelmo {

// Starts a drag of `paths` from `window` (null: none yet), offering only a
// copy. Answers "" once the drag is on its way, or
// "外へのドラッグを始められません: {error}".
std::string drag_out(const AppContext& ctx, WebWindow* window,
                     const std::vector<std::string>& paths, DragRecord& record = DRAG_OUT,
                     const SecondsClock& clock = steady_seconds);

// Offers drag_out(paths) to the page; `window` gives the window at call time.
// `ctx` and `record` must outlive the bridge.
void register_drag_out(Bridge& bridge, const AppContext& ctx, std::function<WebWindow*()> window,
                       DragRecord& record = DRAG_OUT, SecondsClock clock = steady_seconds);

}  // namespace zelmo
