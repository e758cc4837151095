// The window as the desktop sees it: its exact title, a page that is really
// drawn, its icon and size limits, bringing it to the front, and what
// closing it does.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "page_fixture.h"

// Last: X11's macros must not reach other declarations.
#include <gdk/gdkx.h>

namespace zelmo::testing {
namespace {

std::string xid_of(TestWindow& window) {
  std::string xid;
  GuiSession::get().on_ui(
      [&] { xid = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(window->widget()))); });
  return xid;
}

struct PixelCounts {
  long red = 0, white = 0, dark = 0, total = 0;
};

PixelCounts count_pixels(cairo_surface_t* snapshot) {
  // Copy into a surface of known layout, whatever kind WebKit returned.
  int w = 0, h = 0;
  double x1, y1, x2, y2;
  cairo_t* probe = cairo_create(snapshot);
  cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
  cairo_destroy(probe);
  w = static_cast<int>(x2 - x1);
  h = static_cast<int>(y2 - y1);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, snapshot, -x1, -y1);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);

  PixelCounts counts;
  const unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      std::memcpy(&px, data + y * stride + x * 4, 4);
      int r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
      ++counts.total;
      if (r > 180 && g < 90 && b < 90) ++counts.red;
      if (r > 240 && g > 240 && b > 240) ++counts.white;
      if (r < 80 && g < 80 && b < 80) ++counts.dark;
    }
  }
  cairo_surface_destroy(image);
  return counts;
}

TEST(WindowChrome, TitleIsExactAndThePageIsDrawn) {
  PageSetup setup;
  const std::string title = "ゼルモ (テスト) — 窓";
  TestWindow window(setup, title);
  ASSERT_TRUE(window->wait_loaded(60)) << setup.log();

  std::string gtk_title;
  GuiSession::get().on_ui([&] { gtk_title = gtk_window_get_title(GTK_WINDOW(window->widget())); });
  EXPECT_EQ(gtk_title, title);
  // What other programs read from the X server: the UTF-8 window name.
  std::string xid = xid_of(window);
  EXPECT_TRUE(eventually([&] {
    return GuiSession::get().run_command("xprop -id " + xid + " _NET_WM_NAME") ==
           "_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"";
  }));

  // The page's red box, its white background and its dark text all show.
  auto snapshot = std::make_shared<Reports>();
  auto counts = std::make_shared<PixelCounts>();
  GuiSession::get().on_ui([&] {
    struct Pending {
      std::shared_ptr<Reports> done;
      std::shared_ptr<PixelCounts> counts;
    };
    webkit_web_view_get_snapshot(
        window->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
          cairo_surface_t* surface =
              webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (surface) {
            *pending->counts = count_pixels(surface);
            cairo_surface_destroy(surface);
          }
          pending->done->add("snapshot", surface != nullptr);
        },
        new Pending{snapshot, counts});
  });
  ASSERT_EQ(snapshot->wait("snapshot"), json(true));
  EXPECT_GT(counts->red, counts->total / 100);
  EXPECT_GT(counts->white, counts->total / 4);
  EXPECT_GT(counts->dark, 0);
}

TEST(WindowChrome, IconComesFromTheIcoFileWhenThereIsAGoodOne) {
  PageSetup setup;
  std::filesystem::path ico = setup.dir / "zelmo.ico";
  ASSERT_TRUE(
      GuiSession::get().run_command("/usr/bin/convert -size 64x64 xc:'#3366cc' " + ico.string()));
  {
    TestWindow window(setup, "ゼルモ", std::nullopt, ico);
    std::string xid = xid_of(window);
    std::string icons;
    // xprop draws each icon under a heading with its size.
    EXPECT_TRUE(eventually([&] {
      icons = GuiSession::get().run_command("xprop -id " + xid + " _NET_WM_ICON").value_or("");
      return icons.find("Icon (64 x 64)") != std::string::npos;
    }));
    for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)"})
      EXPECT_NE(icons.find(size), std::string::npos) << size;
    EXPECT_EQ(icons.find("Icon (128 x 128)"), std::string::npos)
        << "enlarged beyond the file's own size";
  }
  // A broken file is logged; the window works regardless.
  std::filesystem::path broken = setup.dir / "broken.ico";
  write_bytes(broken, "not an icon");
  TestWindow window(setup, "ゼルモ", std::nullopt, broken);
  EXPECT_TRUE(window->wait_loaded(60)) << setup.log();
  EXPECT_NE(setup.log().find("[icon] アイコンを読めません"), std::string::npos) << setup.log();
}

TEST(WindowChrome, StartsAtTheGivenSizeAndRefusesToShrinkBelowTheMinimum) {
  PageSetup setup;
  TestWindow window(setup);
  GuiSession& session = GuiSession::get();
  std::string xid = xid_of(window);
  EXPECT_TRUE(eventually([&] {
    return session.run_command("xprop -id " + xid + " WM_NORMAL_HINTS")
               .value_or("")
               .find("program specified minimum size: 640 by 400") != std::string::npos;
  }));
  auto size = [&] {
    int w = 0, h = 0;
    session.on_ui([&] { gtk_window_get_size(GTK_WINDOW(window->widget()), &w, &h); });
    return std::make_pair(w, h);
  };
  EXPECT_TRUE(eventually([&] { return size() == std::make_pair(800, 500); }));
  // The minimum holds for the whole window as the desktop sees it, the
  // window's own title bar included, as a window's minimum does on Windows.
  auto outer = [&] {
    int w = 0, h = 0;
    session.on_ui([&] {
      GdkWindow* native = gtk_widget_get_window(window->widget());
      w = gdk_window_get_width(native);
      h = gdk_window_get_height(native);
    });
    return std::make_pair(w, h);
  };
  session.on_ui([&] { gtk_window_resize(GTK_WINDOW(window->widget()), 200, 100); });
  EXPECT_TRUE(eventually([&] { return outer() == std::make_pair(640, 400); }))
      << outer().first << "x" << outer().second;
  EXPECT_LT(size().second, 400) << "the title bar is part of the window";
}

TEST(WindowChrome, ClosingCallsTheHandlerOnceAndEndsTheWindow) {
  PageSetup setup;
  auto closes = std::make_shared<std::atomic<int>>(0);
  {
    TestWindow window(setup);
    GuiSession& session = GuiSession::get();
    window->on_closed([closes] { ++*closes; });
    ASSERT_TRUE(window->wait_loaded(60)) << setup.log();
    EXPECT_EQ(window->bring_front(), "");

    // What the window manager's close button does.
    session.on_ui([&] { gtk_window_close(GTK_WINDOW(window->widget())); });
    ASSERT_TRUE(eventually([&] {
      bool gone = false;
      session.on_ui([&] { gone = window->widget() == nullptr; });
      return gone;
    }));
    EXPECT_EQ(closes->load(), 1);
    EXPECT_FALSE(window->call_page("report", json::array({"late", 1})));
    EXPECT_NE(window->bring_front(), "");
  }
  // Tearing down the object afterwards is no second close.
  EXPECT_EQ(closes->load(), 1);
}

}  // namespace
}  // namespace zelmo::testing
