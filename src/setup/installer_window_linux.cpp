// The installer's window on a Linux desktop: a GTK window with the WebKitGTK
// view of the main program's window layer, the GTK folder dialog, and a GTK
// message box (standard output without a display).
#include <gtk/gtk.h>

#include <cmath>
#include <iostream>
#include <memory>

#include "common/app_context.h"
#include "common/file_io.h"
#include "common/process.h"
#include "installer/installer_names.h"
#include "setup/installer_window.h"
#include "web/bridge.h"
#include "web/gtk/gtk_ui_linux.h"
#include "web/gtk/gtk_web_window_linux.h"

namespace zelmo::setup {

namespace fs = std::filesystem;

namespace {

// The primary monitor, or the first one where the display names no primary, as can happen under
// Wayland; null without a display or a monitor, which callers must check.
GdkMonitor* first_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  return m ? m : gdk_display_get_monitor(display, 0);
}

}  // namespace

void message_box(const std::string& text, const std::string& title) {
  // The missing-page message comes before GtkUi::create(), so GTK is set up here; gtk_init_check()
  // reports a missing display where gtk_init() would end the program.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cout << text << std::endl;
    return;
  }
  // The text is an argument of "%s", so a percent sign in it is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  // Draining the events after this lets the box leave the screen even when no main loop runs
  // afterwards.
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

std::optional<DesktopMetrics> desktop_metrics() {
  GdkMonitor* m = first_monitor();
  if (!m) return std::nullopt;
  GdkRectangle geo{}, work{};
  gdk_monitor_get_geometry(m, &geo);
  gdk_monitor_get_workarea(m, &work);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(m));
  if (geo.width <= 0 || geo.height <= 0) return std::nullopt;
  DesktopMetrics out;
  // GDK gives positions in logical units within the whole desktop; subtracting the monitor's
  // origin and multiplying by the scale gives physical pixels from its own corner. At scale 2, a
  // 1280 × 720 monitor at x 1920, y 0 with a 32-unit top panel gives left 0, top 64, right 2560,
  // bottom 1440.
  out.left = (work.x - geo.x) * scale;
  out.top = (work.y - geo.y) * scale;
  out.right = out.left + work.width * scale;
  out.bottom = out.top + work.height * scale;
  out.screen_width = geo.width * scale;
  out.screen_height = geo.height * scale;
  // The resolution is negative when none is set, so 96 stands in; at scale 2 that makes 192.
  const double res = gdk_screen_get_resolution(gdk_screen_get_default());
  out.dpi = static_cast<int>(std::lround((res > 0 ? res : 96.0) * scale));
  return out;
}

int run_installer_window(const InstallerPaths& paths, const json& config,
                         InstallOperation on_install, UninstallOperation on_uninstall) {
  const std::string app = config.value("app", std::string(installer::APP_NAME));
  const std::string title = app + " セットアップ";
  const std::optional<fs::path> page = find_html(paths);
  if (!page) {
    message_box(no_page_message(), title);
    return 1;
  }
  std::unique_ptr<GtkUi> ui = GtkUi::create();
  if (!ui) {
    message_box(no_component_message("画面（ディスプレイ）につなげません"), title);
    return 1;
  }
  try {
    Bridge bridge;
    InstallerUi reporter;
    std::unique_ptr<GtkWebWindow> window;
    GtkUi* loop = ui.get();
    InstallerWindowHost host;
    host.pick_folder = [loop](const std::string& initial) { return loop->folder_dialog(initial); };
    host.start = [](const std::string& exe, const std::string& cwd) {
      return start_process({exe}, cwd);
    };
    // The window does not exist yet, so the pointer is captured by reference and looked up when
    // the posted call runs on the loop; closing does nothing if there is no window or widget by
    // then.
    host.close = [loop, &window] {
      loop->post([&window] {
        if (window && window->widget()) gtk_widget_destroy(window->widget());
      });
    };
    InstallerApi api(config, std::move(on_install), std::move(on_uninstall), reporter, host);
    api.register_methods(bridge);

    // The screen size in GTK's logical units, unlike desktop_metrics(); window_place() converts by
    // the ratio of the two. Without a monitor both stay 0 and the wished size is used as it is.
    int sw = 0, sh = 0;
    if (GdkMonitor* m = first_monitor()) {
      GdkRectangle geo{};
      gdk_monitor_get_geometry(m, &geo);
      sw = geo.width;
      sh = geo.height;
    }
    const WindowPlace place =
        window_place(wished_width(config), wished_height(config), sw, sh, desktop_metrics());

    const AppContext ctx(paths.bundle);
    const fs::path icon =
        paths.bundle / installer::PAYLOAD_FOLDER / installer::RESOURCE_FOLDER / "zelmo.ico";
    window = std::make_unique<GtkWebWindow>(*ui, bridge, ctx, title, *page, place.width,
                                            place.height, paths.bundle / "webview", icon);
    GtkWidget* top = window->widget();
    GdkGeometry hints{};
    hints.min_width = MIN_WIDTH;
    hints.min_height = MIN_HEIGHT;
    gtk_window_set_geometry_hints(GTK_WINDOW(top), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(top), TRUE);
    // The window layer's own minimum is the main window's; this one may be
    // smaller on a small screen.
    gtk_window_resize(GTK_WINDOW(top), place.width, place.height);
    if (place.x && place.y) gtk_window_move(GTK_WINDOW(top), *place.x, *place.y);
    window->on_closed([loop] { loop->quit(); });
    reporter.attach(window.get());

    ui->run();

    // The loop has ended but an operation may still run: the reporter lets go of the window first,
    // and the window is released only after wait_idle() has returned.
    reporter.attach(nullptr);
    api.wait_idle();
    window.reset();
  } catch (const std::exception& e) {
    message_box(no_window_message(e.what()), title);
    return 1;
  }
  return 0;
}

}  // namespace zelmo::setup
