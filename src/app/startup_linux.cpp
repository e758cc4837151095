// Start-up on a Linux desktop: a GTK window with the web view, or the
// loopback server when asked or when there is no display.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/api.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/version.h"
#include "app/webview_variations.h"
#include "common/app_context.h"
#include "common/file_io.h"
#include "config/settings.h"
#include "files/clipboard.h"
#include "web/bridge.h"
#include "web/gtk/gtk_ui_linux.h"
#include "web/gtk/gtk_web_window_linux.h"
#include "web/http/loopback_server.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

const char* const FAILURE_TITLE = "ゼルモ — 起動できません";

// Shows the report in a message box, or on standard error without a display.
void show_failure(const std::string& report) {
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

}  // namespace

int run_zelmo(const std::vector<std::string>& argv) {
  const AppContext ctx = AppContext::for_executable();
  const LaunchOptions options = parse_launch_options(argv);
  std::string step = "開始";
  try {
    step = "FAQ の準備";
    ctx.log("[faq] 使えません: FAQ はこの版にはまだありません");

    step = "設定の読み込み";
    const IniResult ini = read_ini(ctx);

    step = "開くフォルダの確認";
    const std::string launch = launch_path(ctx, options.args);

    step = "二重起動の確認";
    const bool running = already_running();
    const bool second_window = running && ini.settings.second_launch != "tab";
    if (running && ini.settings.second_launch == "tab") {
      if (hand_over(ctx, launch)) return 0;
    }

    step = "ブリッジの作成";
    Bridge bridge;

    step = "ページを探す";
    const std::optional<fs::path> page = ctx.shipped("zelmo.html");
    if (!page)
      throw std::runtime_error(
          "zelmo.html が見つかりません（プログラムのフォルダか、その中の _internal に "
          "zelmo.html を置いてください）");
    Api api(ctx, second_window, path_to_utf8(*page));
    api.register_methods(bridge);

    step = "アプリケーション ID の設定";
    // The window class groups the windows under the program's own icon.
    g_set_prgname(APP_ID);
    g_set_application_name(APP_NAME);

    step = "画面の準備";
    std::unique_ptr<GtkUi> ui = GtkUi::create();
    const fs::path storage = ctx.here() / "WebView2";
    const fs::path icon = ctx.shipped("zelmo.ico").value_or(ctx.here() / "zelmo.ico");

    std::unique_ptr<WebWindow> window;
    std::string url;
    GtkWebWindow* desktop = nullptr;
    if (options.serve || !ui) {
      step = "ループバックサーバーの起動";
      auto server = std::make_unique<LoopbackServer>(bridge, *page, ctx, ui.get());
      url = server->start(options.port);
      if (url.empty()) throw std::runtime_error("ループバックサーバーを起動できません");
      window = std::move(server);
    } else {
      step = "窓の作成";
      const std::string title = std::string(APP_NAME) + "  " + APP_BUILD;
      auto w = std::make_unique<GtkWebWindow>(*ui, bridge, ctx, title, *page,
                                              static_cast<int>(ini.settings.width),
                                              static_cast<int>(ini.settings.height), storage, icon);
      w->on_closed(end_process);
      desktop = w.get();
      window = std::move(w);
      if (fs::exists(icon)) ctx.log("[icon] " + path_to_utf8(icon.filename()) + " を付けました");
    }
    api.attach(window.get(), ui.get());

    step = "依頼の見張りの開始";
    WebWindow* target = window.get();
    std::thread([ctx, target, launch] { watch_requests(ctx, *target, launch); }).detach();

    ctx.log(std::string("[start] v") + APP_VERSION + " html=" + path_to_utf8(*page) +
            (desktop ? "" : " serve"));

    if (!running) clear_webview_variations(ctx, storage);

    // The address is the first line on standard output: whoever started us
    // in loopback mode reads it to open the page.
    if (!url.empty()) std::cout << url << std::endl;

    step = "画面の実行";
    if (ui) {
      ui->run();
      end_process();
    }
    // Without a display the server runs until the process is ended.
    for (;;) ::pause();
  } catch (const std::exception& e) {
    const std::string report = std::string(e.what()) + "\n（" + step + " の途中）";
    ctx.log("[start] 起動できません: " + report);
    show_failure(report);
    return 1;
  }
}

}  // namespace zelmo
