// The screen colour picker and the colour dialog on a real X server, driven
// by xdotool as a user would: the colour under the pointer when the left
// button is released, giving up with Escape or the right button, the
// magnifier beside the cursor turning away from the screen's edges, and the
// dialog modal to the program's window, answering what was chosen or nothing.
#include "icons/color_picker.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "app/methods/colors.h"
#include "common/file_io.h"
#include "gui_session.h"
#include "pointer_moves.h"
#include "support/temp_dir.h"

// Last: X11's macros clash with names in the headers above.
#include <gdk/gdkx.h>

namespace zelmo::testing {
namespace {

// A window of this process painted in two halves, left and right.
struct Halves {
  Rgb left, right;
  GtkWidget* window = nullptr;
  bool drawn = false;
};

gboolean paint(GtkWidget* widget, cairo_t* cr, gpointer data) {
  Halves& h = *static_cast<Halves*>(data);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  for (int side = 0; side < 2; ++side) {
    const Rgb& c = side == 0 ? h.left : h.right;
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_rectangle(cr, side * width / 2.0, 0, width / 2.0, height);
    cairo_fill(cr);
  }
  h.drawn = true;
  return TRUE;
}

void show(Halves& h, GtkWindowType type, int x, int y, int width, int height) {
  GuiSession::get().on_ui([&] {
    h.window = gtk_window_new(type);
    gtk_widget_set_app_paintable(h.window, TRUE);
    gtk_window_set_default_size(GTK_WINDOW(h.window), width, height);
    gtk_widget_set_size_request(h.window, width, height);
    gtk_window_move(GTK_WINDOW(h.window), x, y);
    g_signal_connect(h.window, "draw", G_CALLBACK(paint), &h);
    gtk_widget_show_all(h.window);
  });
  ASSERT_TRUE(eventually([&] {
    bool drawn = false;
    GuiSession::get().on_ui([&] { drawn = h.drawn; });
    return drawn;
  }));
}

void close(Halves& h) {
  GuiSession::get().on_ui([&] {
    if (h.window) gtk_widget_destroy(h.window);
    h.window = nullptr;
  });
}

const Rgb RED{200, 40, 90}, BLUE{30, 60, 220};

// The magnifier as it stands on the screen, while the picker runs.
struct Shown {
  bool visible = false;
  int x = 0, y = 0, width = 0, height = 0;
  std::string label;
};

void find_label(GtkWidget* widget, gpointer data) {
  if (GTK_IS_LABEL(widget))
    *static_cast<std::string*>(data) = gtk_label_get_text(GTK_LABEL(widget));
  else if (GTK_IS_CONTAINER(widget))
    gtk_container_foreach(GTK_CONTAINER(widget), find_label, data);
}

Shown magnifier() {
  Shown shown;
  GuiSession::get().on_ui([&] {
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i; i = i->next) {
      GtkWidget* w = GTK_WIDGET(i->data);
      GdkWindow* window = gtk_widget_get_window(w);
      if (std::string(gtk_widget_get_name(w)) != "zelmo-magnifier" || !window ||
          !gtk_widget_get_mapped(w))
        continue;
      shown.visible = true;
      gdk_window_get_origin(window, &shown.x, &shown.y);
      shown.width = gdk_window_get_width(window);
      shown.height = gdk_window_get_height(window);
      find_label(w, &shown.label);
    }
    g_list_free(all);
  });
  return shown;
}

// The colour the X server shows at (x, y), or nothing when it cannot be read.
std::optional<Rgb> screen_pixel(int x, int y) {
  std::optional<Rgb> out;
  GuiSession::get().on_ui([&] {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
    if (!pixbuf) return;
    const guchar* p = gdk_pixbuf_read_pixels(pixbuf);
    out = Rgb{p[0], p[1], p[2]};
    g_object_unref(pixbuf);
  });
  return out;
}

// One pick_color call as the page makes it, on a thread of its own, with
// the program folder whose log it writes.
class Picking {
 public:
  Picking() {
    answer_ = std::async(std::launch::async,
                         [this] { return pick_color_method(ctx_, &GuiSession::get().ui()); });
  }
  ~Picking() {
    // A test that failed half-way must not leave the picker holding the
    // pointer and keyboard for the tests after it.
    if (answer_.valid() && answer_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      GuiSession::get().run_command("xdotool key Escape");
  }

  void move_to(int x, int y) {
    ASSERT_TRUE(GuiSession::get().run_command("xdotool mousemove " + xy(x, y)));
  }

  // Waits until the picker shows, so its grab holds.
  bool shown() {
    return eventually([] { return magnifier().visible; });
  }

  std::string answer() {
    EXPECT_EQ(answer_.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    return answer_.get();
  }
  std::string log() const { return read_bytes(dir_ / "zelmo_app.log"); }

 private:
  TempDir dir_;
  AppContext ctx_{dir_.path()};
  std::future<std::string> answer_;
};

class ColorPicker : public ::testing::Test {
 protected:
  void SetUp() override { show(halves, GTK_WINDOW_POPUP, 100, 100, 400, 200); }
  void TearDown() override { close(halves); }
  Halves halves{RED, BLUE};
};

TEST_F(ColorPicker, TheLeftButtonTakesTheColourUnderThePointerWhenReleased) {
  Picking picking;
  picking.move_to(200, 200);
  ASSERT_TRUE(picking.shown());
  // The magnifier follows the pointer and names what lies under it: the
  // screen's own colour, untinted by the cover that catches the mouse.
  std::string label;
  EXPECT_TRUE(eventually([&] { return (label = magnifier().label) == color_hex(RED); })) << label;
  // The magnifier itself: the dark frame, the centre cell enlarged with its
  // two outlines, and a neighbouring cell, all as the screen shows them.
  const struct {
    const char* what;
    int x, y;
    Rgb expected;
  } pixels[] = {
      {"frame", 0, 0, Rgb{0x33, 0x33, 0x33}},
      {"centre cell", 1 + 55, 1 + 55, RED},
      {"white outline", 1 + 49, 1 + 55, Rgb{0xFF, 0xFF, 0xFF}},
      {"black outline", 1 + 48, 1 + 55, Rgb{0, 0, 0}},
      {"corner cell", 1 + 5, 1 + 5, RED},
  };
  for (const auto& p : pixels) {
    std::optional<Rgb> got;
    EXPECT_TRUE(eventually([&] {
      const Shown m = magnifier();
      got = screen_pixel(m.x + p.x, m.y + p.y);
      return got == p.expected;
    })) << p.what
        << ": " << (got ? color_hex(*got) : "(unread)");
  }
  // Pressed over red, released over blue: the release decides.
  ASSERT_TRUE(GuiSession::get().run_command("xdotool mousedown 1 mousemove 400 200 mouseup 1"));
  EXPECT_EQ(picking.answer(), color_hex(BLUE));
  EXPECT_NE(picking.log().find("[spoit] 選んだ色: " + color_hex(BLUE) + "\r\n"), std::string::npos)
      << picking.log();
  // Gone once it has answered: the magnifier is destroyed and the pointer
  // reaches the windows again.
  EXPECT_FALSE(magnifier().visible);
}

TEST_F(ColorPicker, EscapeOrTheRightButtonGivesUp) {
  for (const char* action : {"key Escape", "click 3"}) {
    Picking picking;
    picking.move_to(150, 150);
    ASSERT_TRUE(picking.shown()) << action;
    ASSERT_TRUE(GuiSession::get().run_command(std::string("xdotool ") + action));
    EXPECT_EQ(picking.answer(), "") << action;
    EXPECT_NE(picking.log().find("[spoit] 選んだ色: （やめた）\r\n"), std::string::npos)
        << action << "\n"
        << picking.log();
  }
}

TEST_F(ColorPicker, TheMagnifierTurnsAwayFromTheRightAndBottomEdges) {
  const std::optional<std::string> size =
      GuiSession::get().run_command("xdpyinfo | awk '/dimensions:/ {print $2}'");
  ASSERT_TRUE(size);
  const int screen_w = std::stoi(size->substr(0, size->find('x')));
  const int screen_h = std::stoi(size->substr(size->find('x') + 1));
  Picking picking;
  picking.move_to(300, 300);
  ASSERT_TRUE(picking.shown());
  const struct {
    const char* where;
    int x, y;
    bool left, above;
  } cases[] = {
      {"middle", 300, 300, false, false},
      {"right edge", screen_w - 10, 300, true, false},
      {"bottom edge", 300, screen_h - 10, false, true},
      {"bottom right corner", screen_w - 10, screen_h - 10, true, true},
  };
  for (const auto& c : cases) {
    picking.move_to(c.x, c.y);
    Shown m;
    EXPECT_TRUE(eventually([&] {
      m = magnifier();
      const int want_x = c.left ? c.x - 20 - m.width : c.x + 20;
      const int want_y = c.above ? c.y - 20 - m.height : c.y + 20;
      return m.visible && m.x == want_x && m.y == want_y;
    })) << c.where
        << ": at " << m.x << "," << m.y << " size " << m.width << "×" << m.height;
  }
  ASSERT_TRUE(GuiSession::get().run_command("xdotool key Escape"));
  EXPECT_EQ(picking.answer(), "");
}

// The visible colour dialog, if one is showing. UI thread.
GtkWidget* find_dialog() {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (GTK_IS_COLOR_CHOOSER_DIALOG(w) && gtk_widget_get_mapped(w)) found = w;
  }
  g_list_free(all);
  return found;
}

struct DialogState {
  std::string title;
  bool modal_to_program = false;
  unsigned long xid = 0;
};

class ColorDialog : public ::testing::Test {
 protected:
  void SetUp() override { show(program, GTK_WINDOW_TOPLEVEL, 60, 60, 500, 400); }
  void TearDown() override { close(program); }

  std::future<std::string> ask(std::string initial, std::string title) {
    return std::async(std::launch::async, [this, initial, title] {
      return ask_color_method(ctx, initial, title, &GuiSession::get().ui());
    });
  }

  // Waits for the dialog to show and reads what the user would see of it.
  DialogState dialog() {
    DialogState state;
    EXPECT_TRUE(eventually([&] {
      GuiSession::get().on_ui([&] {
        GtkWidget* d = find_dialog();
        if (!d) return;
        state.title = gtk_window_get_title(GTK_WINDOW(d));
        state.modal_to_program =
            gtk_window_get_modal(GTK_WINDOW(d)) &&
            gtk_window_get_transient_for(GTK_WINDOW(d)) == GTK_WINDOW(program.window);
        state.xid = gdk_x11_window_get_xid(gtk_widget_get_window(d));
      });
      return state.xid != 0;
    }));
    return state;
  }

  void press_ok() {
    GuiSession::get().on_ui([] {
      if (GtkWidget* d = find_dialog())
        gtk_button_clicked(
            GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK)));
    });
  }

  void keys(unsigned long xid, const std::string& keys) {
    ASSERT_TRUE(GuiSession::get().run_command("xdotool windowfocus " + std::to_string(xid) +
                                              " sleep 0.5 key " + keys));
  }

  // The answer; a dialog still open after a generous wait fails the test
  // and is closed, so the call ends all the same.
  static std::string settled(std::future<std::string>& answer) {
    if (answer.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
      ADD_FAILURE() << "the dialog did not answer";
      GuiSession::get().on_ui([] {
        if (GtkWidget* d = find_dialog()) gtk_widget_destroy(d);
      });
    }
    return answer.get();
  }

  std::string log() const { return read_bytes(dir / "zelmo_app.log"); }

  Halves program{RED, BLUE};
  TempDir dir;
  AppContext ctx{dir.path()};
};

TEST_F(ColorDialog, EscapeCancelsWithTheDefaultTitleInTheLog) {
  Bridge bridge;
  register_color_methods(bridge, ctx, [] { return &GuiSession::get().ui(); });
  auto answer =
      std::async(std::launch::async, [&] { return bridge.call("ask_color", json::array()).value; });
  const DialogState state = dialog();
  EXPECT_EQ(state.title, "色の設定");
  EXPECT_TRUE(state.modal_to_program);
  keys(state.xid, "Escape");
  if (answer.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    ADD_FAILURE() << "Escape did not close the dialog";
    GuiSession::get().on_ui([] {
      if (GtkWidget* d = find_dialog()) gtk_widget_destroy(d);
    });
  }
  EXPECT_EQ(answer.get(), json(""));
  EXPECT_NE(log().find("[color] 色の設定: （キャンセル）\r\n"), std::string::npos) << log();
}

TEST_F(ColorDialog, EnterTakesThePreselectedColour) {
  auto answer = ask("#12ab3f", "見出しの色");
  const DialogState state = dialog();
  EXPECT_EQ(state.title, "見出しの色");
  keys(state.xid, "Return");
  EXPECT_EQ(settled(answer), "#12ab3f");
  EXPECT_NE(log().find("[color] 見出しの色: #12ab3f\r\n"), std::string::npos) << log();
}

TEST_F(ColorDialog, OnlyAFullHexColourIsPreselected) {
  // What the dialog starts on when given nothing; a colour name or the short
  // form must start it there too, not on the colour they would name.
  auto plain = ask("", "色の設定");
  dialog();
  press_ok();
  const std::string untouched = settled(plain);
  ASSERT_EQ(untouched.size(), 7u) << untouched;
  const struct {
    const char* initial;
    const char* named;
  } cases[] = {{"red", "#ff0000"}, {"#abc", "#aabbcc"}, {"#12ab3", "#12ab30"}};
  for (const auto& c : cases) {
    auto answer = ask(c.initial, "色の設定");
    dialog();
    press_ok();
    const std::string got = settled(answer);
    EXPECT_EQ(got, untouched) << c.initial;
    EXPECT_NE(got, c.named) << c.initial;
  }
  auto preset = ask("#A0B1C2", "色の設定");
  dialog();
  press_ok();
  EXPECT_EQ(settled(preset), "#a0b1c2");
}

}  // namespace
}  // namespace zelmo::testing
