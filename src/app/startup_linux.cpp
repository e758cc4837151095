// Start-up on a Linux desktop: a GTK window with the web view, or the
// loopback server when asked or when there is no display.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "app/startup.h"
#include "app/startup_platform.h"
#include "app/version.h"
#include "common/file_io.h"
#include "files/clipboard.h"
#include "web/gtk/gtk_ui_linux.h"
#include "web/gtk/gtk_web_window_linux.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

const char* const FAILURE_TITLE = "ゼルモ — 起動できません";

// The window closed: the process ends now, whatever workers still hang. The
// log is written entry by entry, so nothing is left to flush. Files we put
// on the clipboard would vanish with us on X, so the clipboard keeper gets
// them first. Runs on the UI thread.
[[noreturn]] void end_process() {
  clipboard_keep_at_exit();
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  ::_exit(0);
}

class GtkStartup : public StartupPlatform {
 public:
  void set_app_id(const AppContext&) override {
    // The window class groups the windows under the program's own icon.
    g_set_prgname(APP_ID);
    g_set_application_name(APP_NAME);
  }

  UiThread* prepare_ui(const AppContext&) override {
    ui_ = GtkUi::create();
    return ui_.get();
  }

  bool wants_window(const AppContext&, bool serve) override { return !serve && ui_; }

  std::unique_ptr<WebWindow> create_window(const AppContext& ctx, const Bridge& bridge,
                                           const WindowSpec& spec) override {
    auto w = std::make_unique<GtkWebWindow>(*ui_, bridge, ctx, spec.title, spec.page, spec.width,
                                            spec.height, spec.storage, spec.icon);
    w->on_closed(end_process);
    if (fs::exists(spec.icon))
      ctx.log("[icon] " + path_to_utf8(spec.icon.filename()) + " を付けました");
    return w;
  }

  [[noreturn]] void run() override {
    if (ui_) {
      ui_->run();
      end_process();
    }
    // Without a display the server runs until the process is ended.
    for (;;) ::pause();
  }

  // Shows the report in a message box, or on standard error without a display.
  void show_failure(const std::string& report) override {
    const std::string tail = last_characters(report, 1500);
    if (gtk_init_check(nullptr, nullptr)) {
      GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                                 GTK_BUTTONS_OK, "%s", tail.c_str());
      gtk_window_set_title(GTK_WINDOW(dialog), FAILURE_TITLE);
      gtk_dialog_run(GTK_DIALOG(dialog));
      gtk_widget_destroy(dialog);
      return;
    }
    std::cerr << FAILURE_TITLE << "\n" << tail << std::endl;
  }

 private:
  std::unique_ptr<GtkUi> ui_;
};

}  // namespace

int run_zelmo(const std::vector<std::string>& argv) {
  GtkStartup platform;
  return run_startup(argv, platform);
}

}  // namespace zelmo
