// Capture on X11 through GDK. GDK belongs to the window's thread, so the
// whole reading runs there; only the PNG encoding happens on the caller's
// thread. Under Wayland no client may read the screen: the root window's
// read fails and the answer says the picture could not be taken.
#include <gtk/gtk.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "feedback/capture.h"

namespace zelmo::feedback {
namespace {

constexpr const char* NO_SCREEN = "画面がないため、取り込めません";
constexpr const char* NOT_TAKEN = "画面を取り込めませんでした";
constexpr const char* NO_AREA = "撮る範囲が分かりませんでした";
// Reading a large screen over a slow X connection can take a while; the
// window's thread is only expected to answer at all.
constexpr double UI_WAIT_SEC = 30.0;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of `window` (in its own coordinates) as BGRA; nothing when
// GDK cannot read it.
std::optional<CapturePixels> read_pixels(GdkWindow* window, const Rect& r) {
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, r.x, r.y, r.width, r.height);
  if (!pixbuf) return std::nullopt;
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
  std::optional<CapturePixels> out;
  if (width > 0 && height > 0 && channels >= 3 && bytes) {
    out.emplace();
    out->width = width;
    out->height = height;
    out->bgra.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    char* to = out->bgra.data();
    for (int y = 0; y < height; ++y) {
      const guchar* from = bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      for (int x = 0; x < width; ++x, from += channels, to += 4) {
        to[0] = static_cast<char>(from[2]);
        to[1] = static_cast<char>(from[1]);
        to[2] = static_cast<char>(from[0]);
        to[3] = static_cast<char>(channels == 4 ? from[3] : 0xFF);
      }
    }
  }
  g_object_unref(pixbuf);
  return out;
}

Rect whole(GdkWindow* window) {
  return {0, 0, gdk_window_get_width(window), gdk_window_get_height(window)};
}

// The largest mapped top-level window of this process; on equal areas the
// first one GTK lists stays. Nothing when none is shown.
GdkWindow* own_window() {
  GList* all = gtk_window_list_toplevels();
  GdkWindow* best = nullptr;
  long best_area = 0;
  for (GList* i = all; i; i = i->next) {
    GtkWidget* widget = GTK_WIDGET(i->data);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !gtk_widget_get_mapped(widget) || !gdk_window_is_viewable(window)) continue;
    const long area = static_cast<long>(gdk_window_get_width(window)) *
                      static_cast<long>(gdk_window_get_height(window));
    if (!best || area > best_area) {
      best = window;
      best_area = area;
    }
  }
  g_list_free(all);
  return best;
}

// Runs on the window's thread. Raises the user's text when nothing could be read.
CapturePixels take(bool screen_mode) {
  GdkScreen* screen = gdk_screen_get_default();
  GdkWindow* root = screen ? gdk_screen_get_root_window(screen) : nullptr;
  if (!root) throw std::runtime_error(NO_SCREEN);

  GdkWindow* window = screen_mode ? nullptr : own_window();
  GdkWindow* active = nullptr;  // a reference of ours, unlike own_window's
  if (!screen_mode && !window) {
    // Deprecated only because Wayland has no such notion; on X11 it reads
    // the desktop's _NET_ACTIVE_WINDOW, which is what is meant here.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    window = active = gdk_screen_get_active_window(screen);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  std::optional<CapturePixels> pixels;
  Rect area = whole(root);
  if (window) {
    area = whole(window);
    gdk_window_get_origin(window, &area.x, &area.y);
    if (area.width > 0 && area.height > 0) {
      pixels = read_pixels(window, whole(window));
      // A window that did not draw itself reads as one flat colour; what the
      // screen shows there is the better picture, whatever lies on top.
      if (pixels && _blank(pixels->bgra, pixels->width, pixels->height)) pixels.reset();
    }
  }
  if (active) g_object_unref(active);
  if (area.width <= 0 || area.height <= 0) throw std::runtime_error(NO_AREA);
  if (!pixels) {
    // Only the part of the rectangle that lies on the screen can be read.
    const Rect screen_rect = whole(root);
    const int left = std::max(area.x, 0), top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, screen_rect.width);
    const int bottom = std::min(area.y + area.height, screen_rect.height);
    if (right > left && bottom > top)
      pixels = read_pixels(root, {left, top, right - left, bottom - top});
  }
  if (!pixels) throw std::runtime_error(NOT_TAKEN);
  return std::move(*pixels);
}

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

json capture(std::string_view mode, UiQueue* ui) {
  if (!ui) return capture_failure(NO_SCREEN);
  const bool screen_mode = mode == "screen";
  try {
    const CapturePixels pixels = run_on_ui<CapturePixels>(
        ui, [screen_mode] { return take(screen_mode); }, "画面", UI_WAIT_SEC);
    return capture_record(pixels, local_now());
  } catch (const std::exception& e) {
    return capture_failure(e.what());
  }
}

}  // namespace zelmo::feedback
