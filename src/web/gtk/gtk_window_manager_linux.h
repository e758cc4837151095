// What the desktop's window manager sees of a top-level window: its icon,
// and the request to come to the front. Called by the desktop window on the
// UI thread.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>

#include "common/app_context.h"

namespace zelmo {

// Sets the window's icons from a .ico file, scaled to the sizes panels and
// title bars ask for. A missing file leaves the default icon; a broken one
// is logged.
void set_window_icon(GtkWindow* window, const std::filesystem::path& icon, const AppContext& ctx);

// Restores a minimised window and raises and focuses it.
void present_window(GtkWindow* window);

}  // namespace zelmo
