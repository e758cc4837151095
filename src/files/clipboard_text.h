// Plain text on the system clipboard, for the help screen's copy buttons.
// Blocks its caller until the clipboard has taken the text (a few seconds at
// most on Linux, where the window's thread does the work); any thread but
// the window's own.
#pragma once

#include <string>

#include "common/ui_queue.h"

namespace zelmo {

// Puts `text` (UTF-8) on the clipboard. Raises the user's text when it
// cannot: no window's thread or display on Linux, `clip` failing on Windows.
void clipboard_put_text(const std::string& text, UiQueue* ui);

}  // namespace zelmo
