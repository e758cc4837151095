// Screen capture and copy_text on a real X server: the program's own window
// read from its pixels (the largest of its windows), a window that reads as
// one flat colour taken from the screen with what covers it, the whole
// screen, and Japanese text that another program reads back from the
// clipboard. Pictures are checked by ImageMagick's decoder.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/methods/help.h"
#include "common/file_io.h"
#include "feedback/capture.h"
#include "gui_session.h"
#include "support/temp_dir.h"

namespace zelmo::testing {
namespace {

struct Colour {
  int r, g, b;
  std::string text() const {
    return "srgb(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
  }
};

// A window of this process at a place of its own, painted in `top` over its
// upper half and `bottom` over the lower one.
struct Painted {
  Colour top, bottom;
  GtkWidget* window = nullptr;
  bool drawn = false;
};

gboolean paint(GtkWidget* widget, cairo_t* cr, gpointer data) {
  Painted& p = *static_cast<Painted*>(data);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  cairo_set_source_rgb(cr, p.top.r / 255.0, p.top.g / 255.0, p.top.b / 255.0);
  cairo_rectangle(cr, 0, 0, width, height / 2.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, p.bottom.r / 255.0, p.bottom.g / 255.0, p.bottom.b / 255.0);
  cairo_rectangle(cr, 0, height / 2.0, width, height - height / 2.0);
  cairo_fill(cr);
  p.drawn = true;
  return TRUE;
}

void show(Painted& p, GtkWindowType type, int x, int y, int width, int height) {
  GuiSession::get().on_ui([&] {
    p.window = gtk_window_new(type);
    gtk_widget_set_app_paintable(p.window, TRUE);
    gtk_window_set_default_size(GTK_WINDOW(p.window), width, height);
    gtk_widget_set_size_request(p.window, width, height);
    gtk_window_move(GTK_WINDOW(p.window), x, y);
    g_signal_connect(p.window, "draw", G_CALLBACK(paint), &p);
    gtk_widget_show_all(p.window);
  });
  ASSERT_TRUE(eventually([&] {
    bool drawn = false;
    GuiSession::get().on_ui([&] { drawn = p.drawn; });
    return drawn;
  }));
}

void close(Painted& p) {
  GuiSession::get().on_ui([&] {
    if (p.window) gtk_widget_destroy(p.window);
    p.window = nullptr;
  });
}

std::string base64_decode(std::string_view text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const std::size_t v = alphabet.find(c);
    if (v == std::string::npos) break;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// What ImageMagick reads in the record's picture: "width height colours" and
// the colours at `points`, or the failure.
std::string decoded(const json& record, const std::vector<std::pair<int, int>>& points) {
  if (!record.value("ok", false)) return "not taken: " + record.dump();
  const std::string url = record["data"];
  const std::string prefix = "data:image/png;base64,";
  if (url.rfind(prefix, 0) != 0) return "not a PNG data URL";
  TempDir dir;
  write_bytes(dir / "shot.png", base64_decode(std::string_view(url).substr(prefix.size())));
  std::string format = "%w %h %k";
  for (const auto& [x, y] : points)
    format += " %[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
  return GuiSession::get()
      .run_command("/usr/bin/convert '" + (dir / "shot.png").string() + "' -format '" + format +
                   "' info:")
      .value_or("(ImageMagick failed)");
}

const Colour RED{200, 40, 90}, BLUE{30, 60, 220}, GREEN{20, 180, 40}, BLACK{0, 0, 0};

TEST(HelpCapture, TheProgramsLargestWindowIsReadFromItsOwnPixels) {
  Painted large{RED, BLUE}, small{GREEN, GREEN};
  show(small, GTK_WINDOW_TOPLEVEL, 700, 500, 120, 90);
  show(large, GTK_WINDOW_TOPLEVEL, 40, 30, 320, 200);
  const std::string expected = "320 200 2 " + RED.text() + " " + BLUE.text();
  std::string got;
  // The X server shows the drawing a moment after GTK painted it.
  EXPECT_TRUE(eventually([&] {
    const json record = feedback::capture("window", &GuiSession::get().ui());
    got = decoded(record, {{5, 5}, {5, 195}});
    return got == expected;
  })) << got;
  const json record = feedback::capture("anything", &GuiSession::get().ui());
  EXPECT_EQ(record["width"], 320);
  EXPECT_EQ(record["message"], "画面を取り込みました（320×200）");
  EXPECT_EQ(record["name"].get<std::string>().rfind("画面_", 0), 0u);
  close(small);
  close(large);
}

TEST(HelpCapture, AFlatWindowIsTakenFromTheScreenWithWhatCoversIt) {
  // Xvfb answers the covered part of a window's own pixels as black, so a
  // black window reads as one flat colour although another lies on top.
  Painted flat{BLACK, BLACK}, cover{GREEN, GREEN};
  show(flat, GTK_WINDOW_TOPLEVEL, 100, 100, 300, 240);
  // A smaller window of ours above it: never the one pictured, but seen.
  show(cover, GTK_WINDOW_POPUP, 150, 150, 60, 40);
  const std::string expected = "300 240 2 " + BLACK.text() + " " + GREEN.text();
  std::string got;
  EXPECT_TRUE(eventually([&] {
    got = decoded(feedback::capture("window", &GuiSession::get().ui()), {{5, 5}, {60, 60}});
    return got == expected;
  })) << got;
  close(cover);
  close(flat);
}

TEST(HelpCapture, ScreenModeTakesTheWholeScreen) {
  Painted window{BLUE, BLUE};
  show(window, GTK_WINDOW_TOPLEVEL, 500, 300, 200, 100);
  const std::optional<std::string> size =
      GuiSession::get().run_command("xdpyinfo | awk '/dimensions:/ {print $2}'");
  ASSERT_TRUE(size);
  const std::string width = size->substr(0, size->find('x'));
  const std::string height = size->substr(size->find('x') + 1);
  std::string got;
  EXPECT_TRUE(eventually([&] {
    got = decoded(feedback::capture("screen", &GuiSession::get().ui()), {{550, 350}});
    return got.rfind(width + " " + height + " ", 0) == 0 && got.ends_with(" " + BLUE.text());
  })) << got;
  close(window);
}

TEST(HelpCopyText, JapaneseTextIsWhatOtherProgramsPaste) {
  const std::string text = "ゼルモ 1.34.0（問合せ）\n■ 実行体\tC:\\Zelmo\\zelmo_app.exe";
  const json answer = copy_text(text, &GuiSession::get().ui());
  EXPECT_EQ(answer, json({{"ok", true}}));
  TempDir dir;
  const std::optional<std::string> pasted = GuiSession::get().run_command(
      "xclip -selection clipboard -o -t UTF8_STRING > '" + (dir / "pasted").string() + "'");
  ASSERT_TRUE(pasted);
  EXPECT_EQ(read_bytes(dir / "pasted"), text);
}

}  // namespace
}  // namespace zelmo::testing
