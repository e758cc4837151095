#include "web/gtk/gtk_title_bar_linux.h"

#include <atomic>
#include <cstdio>

namespace zelmo {
namespace {

// Each window's header bar has a name of its own, so that one style sheet
// for the whole screen colours that bar alone.
std::string next_name() {
  static std::atomic<unsigned> count{0};
  return "zelmo-title-" + std::to_string(++count);
}

// The desktop's order of the window buttons, with the window's icon first on
// the left, where a title bar shows it on Windows.
std::string decoration_layout() {
  gchar* configured = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-decoration-layout", &configured, nullptr);
  std::string layout = configured ? configured : "menu:minimize,maximize,close";
  g_free(configured);
  if (layout.find("icon") != std::string::npos) return layout;
  if (layout.empty() || layout[0] == ':') return "icon" + layout;
  return "icon," + layout;
}

}  // namespace

std::string css_colour(std::uint32_t colorref) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colorref & 0xff, (colorref >> 8) & 0xff,
                (colorref >> 16) & 0xff);
  return text;
}

std::string title_bar_css(const std::string& name, const TitlePaint& paint) {
  if (paint.caption == TITLE_COLOR_DEFAULT) return "";
  const std::string bar = "headerbar#" + name;
  const std::string caption = css_colour(paint.caption);
  const std::string text = css_colour(paint.text);
  // The theme draws the bar with gradients, shadows and a lighter look when
  // the window is not active; the caption stays one flat colour either way,
  // as a window manager's caption does.
  return bar + ", " + bar + ":backdrop {" + " background-color: " + caption +
         "; background-image: none; border-color: " + caption +
         "; box-shadow: none; color: " + text + "; text-shadow: none; }\n" + bar + " label, " +
         bar + " label:backdrop, " + bar + " button, " + bar + " button:backdrop { color: " + text +
         "; text-shadow: none; -gtk-icon-shadow: none; }\n";
}

TitleBar::~TitleBar() { detach(); }

void TitleBar::attach(GtkWindow* window) {
  name_ = next_name();
  bar_ = gtk_header_bar_new();
  gtk_widget_set_name(bar_, name_.c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar_), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar_), decoration_layout().c_str());
  // A header bar gives the window its own title when it becomes the title
  // bar, so it must carry the window's title first. From then on the two
  // follow each other.
  const gchar* title = gtk_window_get_title(window);
  if (title) gtk_header_bar_set_title(GTK_HEADER_BAR(bar_), title);
  gtk_window_set_titlebar(window, bar_);
  gtk_widget_show(bar_);

  style_ = gtk_css_provider_new();
  screen_ = gtk_widget_get_screen(GTK_WIDGET(window));
  // Above the theme and the application's sheets, below the user's own.
  gtk_style_context_add_provider_for_screen(screen_, GTK_STYLE_PROVIDER(style_),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

void TitleBar::detach() {
  if (style_) {
    gtk_style_context_remove_provider_for_screen(screen_, GTK_STYLE_PROVIDER(style_));
    g_object_unref(style_);
    style_ = nullptr;
  }
  bar_ = nullptr;
}

void TitleBar::paint(const TitlePaint& paint) {
  if (!style_) return;
  const std::string css = title_bar_css(name_, paint);
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(style_, css.c_str(), static_cast<gssize>(css.size()),
                                       &error)) {
    // Our own sheet: a failure here is a fault of this file, not of the user.
    g_warning("zelmo: title bar style refused: %s", error ? error->message : "?");
    if (error) g_error_free(error);
  }
}

}  // namespace zelmo
