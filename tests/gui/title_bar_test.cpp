// The window's title bar on a real X server: the colour the page asks for,
// even before the window exists, fills the bar as the screen shows it, the
// title text turns from black to white where the colour gets too dark for
// black, and no colour gives the desktop theme's own bar back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "app/api.h"
#include "page_fixture.h"

namespace zelmo::testing {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool near(const Rgb& o, int by) const {
    return std::abs(r - o.r) <= by && std::abs(g - o.g) <= by && std::abs(b - o.b) <= by;
  }
};

// What the screen shows of the header bar: its most frequent colour, and the
// dark and light pixels around its middle, where the title is drawn.
struct BarShot {
  bool taken = false;
  Rgb caption;
  long dark = 0;
  long light = 0;
};

BarShot shoot_bar(TestWindow& window) {
  BarShot shot;
  GuiSession::get().on_ui([&] {
    GtkWidget* bar = window->title_bar();
    if (!bar || !gtk_widget_get_mapped(bar)) return;
    GtkAllocation a;
    gtk_widget_get_allocation(bar, &a);
    if (a.width < 300 || a.height < 20) return;
    // Read back from the X server: what the user sees, not what GTK meant.
    GdkPixbuf* pixels =
        gdk_pixbuf_get_from_window(gtk_widget_get_window(bar), a.x, a.y, a.width, a.height);
    if (!pixels) return;
    const int channels = gdk_pixbuf_get_n_channels(pixels);
    const int stride = gdk_pixbuf_get_rowstride(pixels);
    const guchar* data = gdk_pixbuf_get_pixels(pixels);
    std::map<std::uint32_t, long> counts;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const guchar* p = data + y * stride + x * channels;
        const Rgb c{p[0], p[1], p[2]};
        ++counts[(c.r << 16) | (c.g << 8) | c.b];
        const bool middle =
            std::abs(x - a.width / 2) < 120 && y > a.height / 4 && y < a.height * 3 / 4;
        if (!middle) continue;
        if (c.r < 60 && c.g < 60 && c.b < 60) ++shot.dark;
        if (c.r > 200 && c.g > 200 && c.b > 200) ++shot.light;
      }
    }
    g_object_unref(pixels);
    std::uint32_t most = 0;
    long best = -1;
    for (auto [colour, n] : counts)
      if (n > best) best = n, most = colour;
    shot.caption = {static_cast<int>(most >> 16), static_cast<int>((most >> 8) & 0xff),
                    static_cast<int>(most & 0xff)};
    shot.taken = true;
  });
  return shot;
}

// The theme draws an active window's bar a little darker than an inactive
// one's, and the X server without a window manager may move the focus.
constexpr int THEME_STATES = 24;

std::string describe(const BarShot& s) {
  return "caption " + std::to_string(s.caption.r) + "," + std::to_string(s.caption.g) + "," +
         std::to_string(s.caption.b) + " dark " + std::to_string(s.dark) + " light " +
         std::to_string(s.light);
}

TEST(TitleBar, TakesTheRequestedColourWithTextThatStaysReadable) {
  PageSetup setup;
  // The program's methods, with their own bridge beside the test page's.
  Api api(setup.ctx, false, "");
  Bridge methods;
  api.register_methods(methods);
  auto paint = [&](const char* colour) {
    const CallOutcome out = methods.call("paint_title", json::array({colour}));
    ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << out.error;
    EXPECT_EQ(out.value, "");
  };

  TestWindow window(setup);
  ASSERT_TRUE(window->wait_loaded(60)) << setup.log();
  std::string bar_title;
  GuiSession::get().on_ui(
      [&] { bar_title = gtk_header_bar_get_title(GTK_HEADER_BAR(window->title_bar())); });
  EXPECT_EQ(bar_title, "ゼルモ テスト窓");
  BarShot theme;
  ASSERT_TRUE(eventually([&] {
    theme = shoot_bar(window);
    return theme.taken && theme.dark > 0;
  })) << describe(theme);

  // Asked for before the program knows its window: painted when it does.
  paint("#8C8C8C");
  BarShot shot = shoot_bar(window);
  EXPECT_TRUE(shot.caption.near(theme.caption, THEME_STATES)) << describe(shot);
  api.attach(&*window, &GuiSession::get().ui());
  // Brightness exactly 140: black text.
  EXPECT_TRUE(eventually([&] {
    shot = shoot_bar(window);
    return shot.caption.near({0x8c, 0x8c, 0x8c}, 0) && shot.dark > 20 && shot.light == 0;
  })) << describe(shot);

  // One step darker: white text.
  paint("#8b8b8b");
  EXPECT_TRUE(eventually([&] {
    shot = shoot_bar(window);
    return shot.caption.near({0x8b, 0x8b, 0x8b}, 0) && shot.light > 20 && shot.dark == 0;
  })) << describe(shot);

  paint("#204a87");
  EXPECT_TRUE(eventually([&] {
    shot = shoot_bar(window);
    return shot.caption.near({0x20, 0x4a, 0x87}, 0) && shot.light > 20;
  })) << describe(shot);

  // No colour (or none that is one) gives the theme's bar back.
  for (const char* none : {"", "blue"}) {
    paint("#8b8b8b");
    EXPECT_TRUE(eventually([&] { return shoot_bar(window).caption.near({0x8b, 0x8b, 0x8b}, 0); }));
    paint(none);
    EXPECT_TRUE(eventually([&] {
      shot = shoot_bar(window);
      return shot.caption.near(theme.caption, THEME_STATES) && shot.dark > 0;
    })) << none
        << ": " << describe(shot) << " theme " << describe(theme);
  }
  api.attach(nullptr, nullptr);
}

}  // namespace
}  // namespace zelmo::testing
