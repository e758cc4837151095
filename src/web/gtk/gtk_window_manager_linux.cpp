#include "web/gtk/gtk_window_manager_linux.h"

#include <algorithm>
#include <string>
#include <system_error>

// Last: the X11 headers define macros (None, Status, ...) that must not reach
// any other declaration.
#include <gdk/gdkx.h>

namespace zelmo {

namespace fs = std::filesystem;

void set_window_icon(GtkWindow* window, const fs::path& icon, const AppContext& ctx) {
  std::error_code ec;
  if (icon.empty() || !fs::is_regular_file(icon, ec)) return;
  GError* error = nullptr;
  // The .ico loader picks the largest image in the file.
  GdkPixbuf* source = gdk_pixbuf_new_from_file(icon.c_str(), &error);
  if (!source) {
    ctx.log("[icon] アイコンを読めません: " + icon.string() + ": " +
            (error ? error->message : "?"));
    if (error) g_error_free(error);
    return;
  }
  const int largest = std::max(gdk_pixbuf_get_width(source), gdk_pixbuf_get_height(source));
  GList* icons = nullptr;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    // Small and large always; beyond that no blurry enlargements.
    if (size > 32 && size > largest) break;
    icons = g_list_append(icons, gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_BILINEAR));
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
  g_object_unref(source);
}

void present_window(GtkWindow* window) {
  gtk_window_deiconify(window);
  guint32 time = gtk_get_current_event_time();
  // Outside an input event, window managers that prevent focus stealing
  // refuse GDK_CURRENT_TIME; the X server's own clock is always accepted.
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (time == GDK_CURRENT_TIME && native && GDK_IS_X11_WINDOW(native))
    time = gdk_x11_get_server_time(native);
  gtk_window_present_with_time(window, time);
}

}  // namespace zelmo
