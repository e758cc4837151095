/*
 * Builds a GTK window around a WebKit view and keeps the state its callbacks need in one shared
 * Core. The constructor wires the channel, loader, drop and drag helpers and title bar to the view
 * and window before showing the window and loading the page. However the window comes to be
 * destroyed, on_destroy detaches the helpers, nulls the pointers and sets the gone flag.
 * Operations that touch the window from other threads are handed to the UI thread with a weak
 * reference to Core, and check there whether the window still exists.
 */
#include "web/gtk/gtk_web_window_linux.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>

#include "common/os_names.h"
#include "web/gtk/gtk_bridge_channel_linux.h"
#include "web/gtk/gtk_file_drag_linux.h"
#include "web/gtk/gtk_file_drop_linux.h"
#include "web/gtk/gtk_page_loader_linux.h"
#include "web/gtk/gtk_title_bar_linux.h"
#include "web/gtk/gtk_window_manager_linux.h"
#include "web/protocol.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

constexpr int MIN_WIDTH = 640;
constexpr int MIN_HEIGHT = 400;
constexpr char NO_WINDOW[] = "ウィンドウがありません";

// g_filename_to_uri accepts only absolute paths, so a relative page is resolved against the
// working directory first. A path that cannot be converted gives an empty string, which the
// constructor logs instead of loading.
std::string file_uri(const fs::path& page) {
  std::error_code ec;
  fs::path absolute = fs::absolute(page, ec);
  gchar* uri = g_filename_to_uri((ec ? page : absolute).c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

}  // namespace

struct GtkWebWindow::Core {
  Core(GtkUi& ui, const Bridge& bridge, const AppContext& ctx, std::string page_uri)
      : ui(&ui), ctx(&ctx), channel(ui, bridge, ctx), loader(ui, ctx, std::move(page_uri)) {}

  GtkUi* ui;
  const AppContext* ctx;
  BridgeChannel channel;
  PageLoader loader;

  // UI thread only.
  GtkWidget* window = nullptr;
  // Borrowed: the window's container holds the view, so on_destroy must null this pointer before
  // GTK drops the child.
  WebKitWebView* view = nullptr;
  // This reference and the one in web_context are owned here and released by ~GtkWebWindow.
  WebKitWebsiteDataManager* data = nullptr;
  WebKitWebContext* web_context = nullptr;
  FileDropWatch drops;
  FileDragSource drags;
  TitleBar title;
  bool tearing_down = false;
  bool closed_reported = false;

  // Set on the UI thread in on_destroy and readable from any thread. It is only an early refusal:
  // the window may go right after the check, so posted work tests the pointers again.
  std::atomic<bool> gone{false};

  std::mutex handlers_mu;
  std::function<void(std::vector<std::string>)> drop_handler;
  std::function<void()> closed_handler;

  void report_closed();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
};

// Tells the handler at most once: a user's close arrives through on_delete, and the destroy that
// follows finds closed_reported set. With no handler installed the flag stays false, so one set in
// between is still told. The handler is copied and called outside the lock, because handlers_mu is
// not recursive and the handler may itself call on_closed or on_drop.
void GtkWebWindow::Core::report_closed() {
  if (closed_reported) return;
  std::function<void()> handler;
  {
    std::lock_guard lock(handlers_mu);
    handler = closed_handler;
  }
  if (!handler) return;
  closed_reported = true;
  handler();
}

gboolean GtkWebWindow::Core::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<Core*>(self)->report_closed();
  return FALSE;  // let the window go
}

void GtkWebWindow::Core::on_destroy(GtkWidget*, gpointer self) {
  auto* core = static_cast<Core*>(self);
  // Connected destroy handlers run before GTK's own clean-up removes the container's children, so
  // the view can still be used here.
  if (core->view) {
    core->drops.detach();
    core->drags.detach();
    g_signal_handlers_disconnect_by_data(core->view, core);
  }
  core->loader.detach();
  core->title.detach();
  core->channel.set_view(nullptr);
  // Another window may have become the dialog parent since; only our own entry is cleared. This
  // needs core->window, so it comes before the pointer is nulled.
  if (core->ui->dialog_parent() == GTK_WINDOW(core->window)) core->ui->set_dialog_parent(nullptr);
  core->window = nullptr;
  core->view = nullptr;
  core->gone = true;
  // Destroyed by anything but our own destructor (the display going away)
  // still means the window is closed.
  if (!core->tearing_down) core->report_closed();
}

GtkWebWindow::GtkWebWindow(GtkUi& ui, const Bridge& bridge, const AppContext& ctx,
                           const std::string& title, const fs::path& page, int width, int height,
                           const fs::path& storage, const fs::path& icon)
    : core_(std::make_shared<Core>(ui, bridge, ctx, file_uri(page))) {
  Core& c = *core_;

  // Local storage must outlive the process, so the data has a fixed home
  // instead of an ephemeral session or the desktop user's shared default.
  std::error_code ec;
  fs::path home = fs::absolute(storage, ec);
  if (ec) home = storage;
  // A failure here is only logged; the window still opens with these paths.
  fs::create_directories(home, ec);
  if (ec) ctx.log("[window] 保存用フォルダを作れません: " + home.string() + ": " + ec.message());
  std::string data_dir = (home / "data").string();
  std::string cache_dir = (home / "cache").string();
  c.data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                           "base-cache-directory", cache_dir.c_str(), nullptr);
  c.web_context = webkit_web_context_new_with_website_data_manager(c.data);

  // Both properties can be set only at construction, hence g_object_new. The new view's reference
  // is floating until gtk_container_add below takes it over.
  c.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", c.web_context,
                                        "user-content-manager", c.channel.content(), nullptr));
  c.channel.set_view(c.view);
  WebKitSettings* settings = webkit_web_view_get_settings(c.view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // window.open() of a web link, even after an awaited bridge call, must
  // reach the browser; no window is ever opened here (the loader refuses it).
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  c.loader.attach(c.view, c.channel.content());
  // The page draws its own menus; WebKit's (reload, inspect) must not appear.
  g_signal_connect(c.view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   &c);

  // Captures a plain reference because the lambda is stored inside Core itself; a shared_ptr would
  // form a cycle and keep Core alive for ever.
  c.drops.set_handler([&c](std::vector<std::string> paths) {
    std::function<void(std::vector<std::string>)> handler;
    {
      std::lock_guard lock(c.handlers_mu);
      handler = c.drop_handler;
    }
    if (handler) handler(std::move(paths));
  });
  c.drops.set_own_drag([&c](GdkDragContext* drop) { return c.drags.is_own(drop); });
  c.drops.attach(GTK_WIDGET(c.view));
  c.drags.attach(GTK_WIDGET(c.view));

  c.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(c.window);
  gtk_window_set_title(window, title.c_str());
  c.title.attach(window);
  // A requested 500 x 900 opens as 640 x 900; the geometry hints below hold later resizing to the
  // same minimum.
  gtk_window_set_default_size(window, std::max(width, MIN_WIDTH), std::max(height, MIN_HEIGHT));
  GdkGeometry hints{};
  hints.min_width = MIN_WIDTH;
  hints.min_height = MIN_HEIGHT;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  set_window_icon(window, icon, ctx);
  gtk_container_add(GTK_CONTAINER(c.window), GTK_WIDGET(c.view));
  g_signal_connect(c.window, "delete-event", G_CALLBACK(Core::on_delete), &c);
  g_signal_connect(c.window, "destroy", G_CALLBACK(Core::on_destroy), &c);
  ui.set_dialog_parent(window);

  gtk_widget_show_all(c.window);
  // The page takes the keyboard as the window opens, as a desktop window's
  // content does, so its focused control answers keys before any click.
  gtk_widget_grab_focus(GTK_WIDGET(c.view));
  if (c.loader.page_uri().empty()) {
    ctx.log("[window] ページのファイル URL を作れません: " + page.string());
  } else {
    c.loader.load();
  }
}

// tearing_down is set first so that on_destroy does not report the program's own teardown as a
// close. gtk_widget_destroy runs on_destroy before it returns; if the user closed the window
// earlier, c.window is already null and only the two references remain to be released.
GtkWebWindow::~GtkWebWindow() {
  Core& c = *core_;
  c.tearing_down = true;
  c.channel.close();
  if (c.window) gtk_widget_destroy(c.window);
  g_object_unref(c.web_context);
  g_object_unref(c.data);
}

bool GtkWebWindow::call_page(const std::string& name, const json& args) {
  return run_script(page_call(name, args));
}

bool GtkWebWindow::run_script(const std::string& script) {
  if (core_->gone) return false;
  return core_->channel.run_script(script);
}

bool GtkWebWindow::wait_loaded(double seconds) { return core_->loader.wait_loaded(seconds); }

bool GtkWebWindow::on_drop(std::function<void(std::vector<std::string>)> handler) {
  std::lock_guard lock(core_->handlers_mu);
  core_->drop_handler = std::move(handler);
  return true;
}

// Replaces any earlier handler. One set after the window has gone is never called, since only the
// window's signals trigger it.
void GtkWebWindow::on_closed(std::function<void()> handler) {
  std::lock_guard lock(core_->handlers_mu);
  core_->closed_handler = std::move(handler);
}

void GtkWebWindow::on_external_link(std::function<void(const std::string&)> handler) {
  core_->loader.on_external_link(std::move(handler));
}

bool GtkWebWindow::post(std::function<void()> fn) { return core_->ui->post(std::move(fn)); }

// Paths are checked before anything is posted, so a single relative path such as b.txt refuses the
// whole drag, and on_end is not called. An empty answer means the drag was queued, not that it has
// started.
std::string GtkWebWindow::begin_drag(const std::vector<std::string>& paths,
                                     std::function<void()> on_end) {
  // Other programs take file URIs; anything that is not a full path has none.
  std::vector<std::string> uris;
  for (const std::string& p : paths) {
    gchar* uri = g_filename_to_uri(text_to_os_name(p).c_str(), nullptr, nullptr);
    if (!uri) return "完全なパスではありません: " + p;
    uris.emplace_back(uri);
    g_free(uri);
  }
  if (core_->gone) return NO_WINDOW;
  std::weak_ptr<Core> weak = core_;
  // The paths are copied because the caller's vector may be gone when this runs; mutable lets the
  // captures be moved on into start().
  bool posted = core_->ui->post([weak, paths = std::vector<std::string>(paths),
                                 uris = std::move(uris), on_end = std::move(on_end)]() mutable {
    auto core = weak.lock();
    if (!core || !core->view) {
      // The caller has already been told the drag was queued, so on_end must still run or it would
      // wait for an end that never comes.
      if (on_end) on_end();
      return;
    }
    core->drags.start(std::move(paths), std::move(uris), std::move(on_end));
  });
  if (!posted) return "ウィンドウが応答しません";
  return "";
}

std::string GtkWebWindow::bring_front() {
  std::weak_ptr<Core> weak = core_;
  // Starts as the error and is cleared only once the window has been presented. It is shared so
  // that a function running after the wait was given up still has a live string to write to.
  auto answer = std::make_shared<std::string>(NO_WINDOW);
  bool ran = core_->ui->run_on_ui(
      [weak, answer] {
        auto core = weak.lock();
        if (!core || !core->window) return;
        present_window(GTK_WINDOW(core->window));
        answer->clear();
      },
      10.0);
  if (!ran) return "ウィンドウが応答しません";
  return *answer;
}

std::string GtkWebWindow::paint_title(const TitlePaint& paint) {
  // Unlike begin_drag, a missing window is no error here: there is nothing left to paint.
  if (core_->gone) return "";
  std::weak_ptr<Core> weak = core_;
  const bool posted = core_->ui->post([weak, paint] {
    auto core = weak.lock();
    if (core && core->window) core->title.paint(paint);
  });
  return posted ? "" : "ウィンドウが応答しません";
}

const std::string& GtkWebWindow::page_uri() const { return core_->loader.page_uri(); }

GtkWidget* GtkWebWindow::widget() const { return core_->window; }

WebKitWebView* GtkWebWindow::view() const { return core_->view; }

GtkWidget* GtkWebWindow::title_bar() const { return core_->title.widget(); }

}  // namespace zelmo
