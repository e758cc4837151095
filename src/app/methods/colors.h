// The page's colour methods: `pick_color` (a colour taken from anywhere on
// the screen) and `ask_color` (the desktop's colour dialog). Registered by
// the bridge object. Each call blocks its own bridge thread until the user
// has finished; the windows themselves live on the window's thread as it is
// at the time of the call.
#pragma once

#include <functional>
#include <string>

#include "common/app_context.h"
#include "common/ui_queue.h"
#include "web/bridge.h"

namespace zelmo {

// The window's thread, or null when there is no display.
using ColorUi = std::function<UiQueue*()>;

inline constexpr const char* DEFAULT_COLOR_TITLE = "色の設定";

// The methods' bodies: "#rrggbb" or "" (nothing chosen, or nothing could be
// shown), each outcome logged. Never raise.
std::string pick_color_method(const AppContext& ctx, UiQueue* ui);
std::string ask_color_method(const AppContext& ctx, const std::string& initial,
                             const std::string& title, UiQueue* ui);

void register_color_methods(Bridge& bridge, const AppContext& ctx, ColorUi ui);

}  // namespace zelmo
