// The CLIPBOARD selection through GTK, owned by the window's thread; the
// text stays available as long as the program runs (or a clipboard manager
// takes it over).
#include <gtk/gtk.h>

#include <stdexcept>

#include "files/clipboard_text.h"

namespace zelmo {
namespace {

constexpr double CLIPBOARD_WAIT_SEC = 5.0;

}  // namespace

void clipboard_put_text(const std::string& text, UiQueue* ui) {
  run_on_ui<bool>(
      ui,
      [text] {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) throw std::runtime_error("画面がないため、この操作はできません");
        GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
        // Lets a clipboard manager keep the text after we exit.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
        return true;
      },
      "クリップボード", CLIPBOARD_WAIT_SEC);
}

}  // namespace zelmo
