// The page's methods `clip_set`, `clip_get` and `clip_clear`, registered by
// the bridge object; each runs on its call's thread and does the clipboard
// work on the window's thread through `on_ui`, which waits a limited time.
#pragma once

#include <functional>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {

// Runs the work on the window's thread and answers its result; throws when
// the work failed, there is no window's thread, or it did not answer in time.
using UiRunner = std::function<json(std::function<json()>)>;

void register_clipboard_methods(Bridge& bridge, const AppContext& ctx, const UiRunner& on_ui);

}  // namespace zelmo
