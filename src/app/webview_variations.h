// Removal of the web view's field-trial settings from its storage folder
// before a first instance starts: with them in force, features of the page
// (the eyedropper's magnifier) stop working. Nothing else in the folder is
// touched, the page's local storage least of all.
// Runs once at start-up on the main thread; blocking file I/O.
#pragma once

#include <filesystem>

#include "common/app_context.h"

namespace zelmo {

void clear_webview_variations(const AppContext& ctx, const std::filesystem::path& storage);

}  // namespace zelmo
