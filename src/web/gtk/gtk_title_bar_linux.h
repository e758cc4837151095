// The desktop window's title bar, drawn by the program as a header bar rather
// than by the window manager, so that it can take the colour the page asks
// for: the window's title, icon and buttons on the caption colour, with the
// text in the given colour. Without a colour it looks as the desktop's theme
// draws it. UI thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "web/web_window.h"

namespace zelmo {

class TitleBar {
 public:
  TitleBar() = default;
  ~TitleBar();
  TitleBar(const TitleBar&) = delete;
  TitleBar& operator=(const TitleBar&) = delete;

  // Puts the header bar on `window`, which must not be shown yet. The title
  // follows the window's own.
  void attach(GtkWindow* window);
  // Forgets the window (it is being destroyed) and its colours.
  void detach();

  // Paints the caption and its text; TITLE_COLOR_DEFAULT gives the theme's
  // own look back.
  void paint(const TitlePaint& paint);

  // The header bar; null before attach() and after detach().
  GtkWidget* widget() const { return bar_; }

 private:
  GtkWidget* bar_ = nullptr;
  GtkCssProvider* style_ = nullptr;
  GdkScreen* screen_ = nullptr;
  std::string name_;
};

// "#rrggbb" of a colour given as 0x00BBGGRR.
std::string css_colour(std::uint32_t colorref);

// The style sheet that paints the header bar named `name`; "" for the
// theme's own look.
std::string title_bar_css(const std::string& name, const TitlePaint& paint);

}  // namespace zelmo
