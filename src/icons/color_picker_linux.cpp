// The picker and the colour dialog on X11 through GTK. GTK belongs to the
// window's thread, so everything from building the windows to tearing them
// down runs there, driven by its events and a refresh timer; the bridge
// thread only posts the start and waits for the answer.
//
// The cover over the screen is an input-only window (GtkInvisible stretched
// over all monitors): it catches the mouse and, holding the pointer and
// keyboard grab, Escape too, yet draws nothing. A nearly transparent window
// would need a compositing manager to be transparent at all, and without one
// every read of the screen would see the cover instead of what lies under
// it; an input-only window can never tint what is read.
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "icons/color_picker.h"

namespace zelmo {
namespace {

constexpr const char* NO_SCREEN = "画面がないため、この操作はできません";
constexpr int CELL_COUNT = MAGNIFIER_CELLS * MAGNIFIER_CELLS;
const Rgb WHITE{0xFF, 0xFF, 0xFF};

// The answer the waiting bridge thread gets: a colour ("" for none) or the
// reason nothing could be shown.
struct Reply {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::string colour;
  std::optional<std::string> error;

  void settle(std::string c, std::optional<std::string> e) {
    std::lock_guard lock(mu);
    if (done) return;
    colour = std::move(c);
    error = std::move(e);
    done = true;
    cv.notify_all();
  }
};

// Posts `start` to the window's thread and waits as long as the user likes;
// only the window's thread going away ends the wait early.
std::string wait_for_user(UiQueue* ui, std::function<void(const std::shared_ptr<Reply>&)> start) {
  auto reply = std::make_shared<Reply>();
  const bool posted = ui && ui->post([reply, start = std::move(start)] {
    try {
      start(reply);
    } catch (const std::exception& e) {
      reply->settle("", e.what());
    }
  });
  if (!posted) throw std::runtime_error(NO_SCREEN);
  std::unique_lock lock(reply->mu);
  while (!reply->cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return reply->done; })) {
    lock.unlock();
    const bool alive = ui->post([] {});
    lock.lock();
    if (!alive && !reply->done) throw std::runtime_error(NO_SCREEN);
  }
  if (reply->error) throw std::runtime_error(*reply->error);
  return reply->colour;
}

// The rectangle of all monitors together in root window coordinates; the
// root window itself when GDK lists no monitor.
ScreenRect virtual_screen(GdkDisplay* display, GdkWindow* root) {
  const int count = gdk_display_get_n_monitors(display);
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor) continue;
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    if (r.width <= 0 || r.height <= 0) continue;
    if (!any || r.x < left) left = r.x;
    if (!any || r.y < top) top = r.y;
    if (!any || r.x + r.width > right) right = r.x + r.width;
    if (!any || r.y + r.height > bottom) bottom = r.y + r.height;
    any = true;
  }
  if (!any) return {0, 0, gdk_window_get_width(root), gdk_window_get_height(root)};
  return {left, top, right - left, bottom - top};
}

using Cells = std::array<Rgb, CELL_COUNT>;

// The 11 × 11 pixels centred on (x, y), read from the root window; only the
// part on the screen is read, the rest stays black as nothing shows there.
// Nothing when the read fails.
std::optional<Cells> read_cells(int x, int y) {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) return std::nullopt;
  const int width = gdk_window_get_width(root), height = gdk_window_get_height(root);
  const int x0 = x - MAGNIFIER_CENTRE, y0 = y - MAGNIFIER_CENTRE;
  const int left = std::max(x0, 0), top = std::max(y0, 0);
  const int right = std::min(x0 + MAGNIFIER_CELLS, width);
  const int bottom = std::min(y0 + MAGNIFIER_CELLS, height);
  if (right <= left || bottom <= top) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, left, top, right - left, bottom - top);
  if (!pixbuf) return std::nullopt;
  std::optional<Cells> cells;
  const int got_w = gdk_pixbuf_get_width(pixbuf), got_h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
  if (bytes && channels >= 3 && got_w == right - left && got_h == bottom - top) {
    cells.emplace();
    cells->fill(Rgb{});
    for (int row = 0; row < got_h; ++row) {
      const guchar* p = bytes + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
      for (int col = 0; col < got_w; ++col, p += channels) {
        const int cell = (top - y0 + row) * MAGNIFIER_CELLS + (left - x0 + col);
        (*cells)[static_cast<std::size_t>(cell)] = Rgb{p[0], p[1], p[2]};
      }
    }
  }
  g_object_unref(pixbuf);
  return cells;
}

bool font_installed(const char* family) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family) == 0;
  g_free(families);
  return found;
}

void style(GtkWidget* widget, const std::string& css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// One picking session; lives on the window's thread from start to finish
// and deletes itself once it has answered.
class Picker {
 public:
  static void start(const std::shared_ptr<Reply>& reply) {
    auto* picker = new Picker(reply);
    try {
      picker->show();
    } catch (...) {
      picker->tear_down();
      delete picker;
      throw;
    }
  }

 private:
  explicit Picker(std::shared_ptr<Reply> reply) : reply_(std::move(reply)) { cells_.fill(WHITE); }

  void show() {
    GdkDisplay* display = gdk_display_get_default();
    GdkScreen* screen = gdk_screen_get_default();
    GdkWindow* root = gdk_get_default_root_window();
    if (!display || !screen || !root) throw std::runtime_error(NO_SCREEN);
    screen_ = virtual_screen(display, root);
    seat_ = gdk_display_get_default_seat(display);
    if (!seat_ || !gdk_seat_get_pointer(seat_)) throw std::runtime_error("マウスが見つかりません");

    build_magnifier();

    cover_ = gtk_invisible_new_for_screen(screen);
    gtk_widget_add_events(cover_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_KEY_PRESS_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(cover_, "button-press-event", G_CALLBACK(on_press), this);
    g_signal_connect(cover_, "button-release-event", G_CALLBACK(on_release), this);
    g_signal_connect(cover_, "key-press-event", G_CALLBACK(on_key), this);
    gtk_widget_show(cover_);
    GdkWindow* cover_window = gtk_widget_get_window(cover_);
    if (!cover_window) throw std::runtime_error("スポイトの窓を作れません");
    gdk_window_move_resize(cover_window, screen_.left, screen_.top, screen_.width, screen_.height);
    gdk_window_raise(cover_window);

    GdkCursor* crosshair = gdk_cursor_new_for_display(display, GDK_CROSSHAIR);
    const GdkGrabStatus status = gdk_seat_grab(seat_, cover_window, GDK_SEAT_CAPABILITY_ALL, FALSE,
                                               crosshair, nullptr, nullptr, nullptr);
    if (crosshair) g_object_unref(crosshair);
    if (status != GDK_GRAB_SUCCESS)
      throw std::runtime_error("マウスとキーボードを受け取れません（" + std::to_string(status) +
                               "）");
    grabbed_ = true;
    gtk_grab_add(cover_);

    // A screen that cannot be read at all (a display that only looks like
    // X, as under Wayland) ends the picker at once instead of leaving a
    // cover that picks nothing.
    const ScreenPoint at = pointer();
    if (!read_cells(at.x, at.y)) throw std::runtime_error("画面の色を読み取れません");
    refresh();
    timer_ = g_timeout_add(PICKER_REFRESH_MS, on_tick, this);
  }

  void build_magnifier() {
    magnifier_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_set_name(magnifier_, "zelmo-magnifier");
    gtk_window_set_title(GTK_WINDOW(magnifier_), "magnifier");
    gtk_window_set_keep_above(GTK_WINDOW(magnifier_), TRUE);
    gtk_window_set_accept_focus(GTK_WINDOW(magnifier_), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(magnifier_), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(magnifier_), 1);
    style(magnifier_, "#zelmo-magnifier { background-color: #333333; }");

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    canvas_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(canvas_, MAGNIFIER_CANVAS, MAGNIFIER_CANVAS);
    gtk_widget_set_can_focus(canvas_, FALSE);
    g_signal_connect(canvas_, "draw", G_CALLBACK(on_draw), this);

    label_ = gtk_label_new(color_hex(WHITE).c_str());
    gtk_widget_set_name(label_, "zelmo-magnifier-label");
    gtk_label_set_xalign(GTK_LABEL(label_), 0.0F);
    // Consolas where it is installed, as on the office PCs; otherwise the
    // desktop's monospace, so the digits still line up.
    const std::string family = font_installed("Consolas") ? "Consolas" : "monospace";
    style(label_,
          "#zelmo-magnifier-label { background-color: #ffffff; color: #000000; "
          "padding: 0 4px; font-family: " +
              family + "; font-size: 10pt; }");

    gtk_box_pack_start(GTK_BOX(box), canvas_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(magnifier_), box);

    gtk_widget_show_all(box);
    // Realising settles the window's real size, which the edge rule needs
    // before the first placement.
    gtk_widget_realize(magnifier_);
  }

  // The magnifier's size as the X server has it.
  ScreenPoint magnifier_size() const {
    GdkWindow* window = gtk_widget_get_window(magnifier_);
    if (!window) return {MAGNIFIER_CANVAS + 2, MAGNIFIER_CANVAS + 2};
    return {gdk_window_get_width(window), gdk_window_get_height(window)};
  }

  ScreenPoint pointer() const {
    ScreenPoint at;
    gdk_device_get_position(gdk_seat_get_pointer(seat_), nullptr, &at.x, &at.y);
    return at;
  }

  void refresh() {
    const ScreenPoint at = pointer();
    if (const std::optional<Cells> cells = read_cells(at.x, at.y)) {
      cells_ = *cells;
      last_ = color_hex(centre());
      gtk_label_set_text(GTK_LABEL(label_), last_->c_str());
      gtk_widget_queue_draw(canvas_);
    }
    const ScreenPoint size = magnifier_size();
    const ScreenPoint place = magnifier_position(at.x, at.y, size.x, size.y, screen_);
    gtk_window_move(GTK_WINDOW(magnifier_), place.x, place.y);
    if (!gtk_widget_get_visible(magnifier_)) gtk_widget_show(magnifier_);
    if (GdkWindow* window = gtk_widget_get_window(magnifier_)) gdk_window_raise(window);
  }

  const Rgb& centre() const {
    return cells_[static_cast<std::size_t>(MAGNIFIER_CENTRE * MAGNIFIER_CELLS + MAGNIFIER_CENTRE)];
  }

  // Ends the session once; later events find it ended.
  void finish(bool take) {
    if (done_) return;
    done_ = true;
    std::string colour;
    if (take) {
      const ScreenPoint at = pointer();
      if (const std::optional<Cells> cells = read_cells(at.x, at.y)) {
        cells_ = *cells;
        colour = color_hex(centre());
      } else if (last_) {
        colour = *last_;
      }
    }
    tear_down();
    reply_->settle(colour, std::nullopt);
    // Nothing of GTK refers to this session any more: the timer is gone and
    // the widgets whose signals pointed here are destroyed.
    delete this;
  }

  void tear_down() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    if (cover_) gtk_grab_remove(cover_);
    if (grabbed_) gdk_seat_ungrab(seat_);
    grabbed_ = false;
    if (cover_) gtk_widget_destroy(cover_);
    if (magnifier_) gtk_widget_destroy(magnifier_);
    cover_ = magnifier_ = canvas_ = label_ = nullptr;
    // The ungrab must reach the X server before the caller learns the
    // answer, or a click right after could still land on nothing.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  }

  static gboolean on_tick(gpointer data) {
    static_cast<Picker*>(data)->refresh();
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button == GDK_BUTTON_SECONDARY) static_cast<Picker*>(data)->finish(false);
    return TRUE;
  }

  static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button == GDK_BUTTON_PRIMARY) static_cast<Picker*>(data)->finish(true);
    return TRUE;
  }

  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval == GDK_KEY_Escape) static_cast<Picker*>(data)->finish(false);
    return TRUE;
  }

  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
    const Picker& p = *static_cast<Picker*>(data);
    for (int row = 0; row < MAGNIFIER_CELLS; ++row) {
      for (int col = 0; col < MAGNIFIER_CELLS; ++col) {
        const Rgb& c = p.cells_[static_cast<std::size_t>(row * MAGNIFIER_CELLS + col)];
        cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        cairo_rectangle(cr, col * MAGNIFIER_ZOOM, row * MAGNIFIER_ZOOM, MAGNIFIER_ZOOM,
                        MAGNIFIER_ZOOM);
        cairo_fill(cr);
      }
    }
    // Two 1-pixel squares around the centre cell, so it shows on any colour.
    cairo_set_line_width(cr, 1.0);
    const auto square = [cr](double from, double to, double grey) {
      cairo_set_source_rgb(cr, grey, grey, grey);
      cairo_rectangle(cr, from + 0.5, from + 0.5, to - from, to - from);
      cairo_stroke(cr);
    };
    square(49, 61, 1.0);
    square(48, 62, 0.0);
    return TRUE;
  }

  std::shared_ptr<Reply> reply_;
  ScreenRect screen_;
  GdkSeat* seat_ = nullptr;
  GtkWidget* cover_ = nullptr;
  GtkWidget* magnifier_ = nullptr;
  GtkWidget* canvas_ = nullptr;
  GtkWidget* label_ = nullptr;
  guint timer_ = 0;
  bool grabbed_ = false;
  bool done_ = false;
  Cells cells_;
  std::optional<std::string> last_;
};

// The program's own window for the dialog to be modal to: the active one of
// its normal windows, else the largest shown; none in loopback mode.
GtkWindow* program_window() {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* best = nullptr;
  long best_area = -1;
  for (GList* i = all; i; i = i->next) {
    GtkWindow* window = GTK_WINDOW(i->data);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL || GTK_IS_DIALOG(window) ||
        !gtk_widget_get_mapped(GTK_WIDGET(window)))
      continue;
    const long area = static_cast<long>(gtk_widget_get_allocated_width(GTK_WIDGET(window))) *
                      gtk_widget_get_allocated_height(GTK_WIDGET(window));
    const long rank = gtk_window_is_active(window) ? LONG_MAX : area;
    if (rank > best_area) {
      best = window;
      best_area = rank;
    }
  }
  g_list_free(all);
  return best;
}

unsigned char to_byte(double v) {
  return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* reply = static_cast<std::shared_ptr<Reply>*>(data);
  std::string colour;
  if (response == GTK_RESPONSE_OK) {
    GdkRGBA rgba{};
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    colour = color_hex(to_byte(rgba.red), to_byte(rgba.green), to_byte(rgba.blue));
  }
  (*reply)->settle(colour, std::nullopt);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A dialog destroyed without an answer (the program closing its windows)
// counts as cancelled, so the caller is never left waiting.
void on_dialog_destroy(GtkWidget*, gpointer data) {
  (*static_cast<std::shared_ptr<Reply>*>(data))->settle("", std::nullopt);
}

void free_reply(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Reply>*>(data); }

void show_dialog(const std::shared_ptr<Reply>& reply, const std::optional<Rgb>& initial,
                 const std::string& title) {
  if (!gdk_display_get_default()) throw std::runtime_error(NO_SCREEN);
  GtkWindow* parent = program_window();
  GtkWidget* dialog = gtk_color_chooser_dialog_new(title.c_str(), parent);
  if (!dialog) throw std::runtime_error("色の設定画面を作れません");
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Without a window of ours (a browser shows the page) the dialog must not
  // open behind the browser.
  if (!parent) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
  if (initial) {
    const GdkRGBA rgba{initial->r / 255.0, initial->g / 255.0, initial->b / 255.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
  }
  // Closing the dialog any other way (Escape, the window's close button)
  // answers a response other than OK, which is a cancel.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_dialog_response),
                        new std::shared_ptr<Reply>(reply), free_reply, GConnectFlags{});
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(on_dialog_destroy),
                        new std::shared_ptr<Reply>(reply), free_reply, GConnectFlags{});
  // Enter takes the colour shown, as the OK button does: with a swatch
  // focused it would only move the selection to that swatch.
  if (GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK))
    gtk_widget_grab_focus(ok);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

std::string pick_color(UiQueue* ui) { return wait_for_user(ui, Picker::start); }

std::string ask_color(std::string_view initial, std::string_view title, UiQueue* ui) {
  const std::optional<Rgb> start = initial_color(initial);
  return wait_for_user(ui,
                       [start, title = std::string(title)](const std::shared_ptr<Reply>& reply) {
                         show_dialog(reply, start, title);
                       });
}

}  // namespace zelmo
