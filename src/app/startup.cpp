#include "app/startup.h"

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/api.h"
#include "app/serve_port.h"
#include "app/single_instance.h"
#include "app/startup_platform.h"
#include "app/version.h"
#include "app/webview_variations.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/settings.h"
#include "faq/faq_store.h"
#include "feedback/feedback.h"
#include "web/http/loopback_server.h"

namespace zelmo {

namespace fs = std::filesystem;

LaunchOptions parse_launch_options(const std::vector<std::string>& argv) {
  LaunchOptions out;
  for (const std::string& a : argv) {
    if (a == "--serve") {
      out.serve = true;
    } else if (starts_with(a, "--serve=")) {
      out.serve = true;
      auto port = parse_int(a.substr(8));
      out.port = port && *port > 0 && *port < 65536 ? static_cast<int>(*port) : 0;
    } else {
      out.args.push_back(a);
    }
  }
  return out;
}

std::string last_characters(std::string_view text, size_t n) {
  std::u32string chars = to_utf32(text);
  if (chars.size() <= n) return std::string(text);
  return from_utf32(std::u32string_view(chars).substr(chars.size() - n));
}

std::string handed_over_note(const std::string& folder) {
  if (folder.empty()) return "ゼルモはすでに動いています。動いている窓に新しいタブを開きました。";
  return "ゼルモはすでに動いています。フォルダ " + folder +
         " を動いている窓の新しいタブで開きました。";
}

namespace {

// The FAQ store works on the program folder's faq.db and writes to the
// program's log; a failure costs the FAQ only, never the start.
bool set_up_faq(const AppContext& ctx) {
  try {
    faq::SetupArgs args;
    args.app = APP_NAME;
    args.version = APP_VERSION;
    args.here = path_to_utf8(ctx.here());
    args.bundle = path_to_utf8(ctx.bundle());
    args.log = [ctx](std::string_view line) { ctx.log(line); };
    faq::setup(args);
    return true;
  } catch (const std::exception& e) {
    ctx.log(std::string("[faq] 使えません: ") + e.what());
    return false;
  }
}

void seed_faq(const AppContext& ctx) {
  try {
    faq::seed_if_new();
  } catch (const std::exception& e) {
    ctx.log(std::string("[faq] 初期FAQ を入れられません: ") + e.what());
  }
}

}  // namespace

int run_startup(const std::vector<std::string>& argv, StartupPlatform& platform) {
  const AppContext ctx = AppContext::for_executable();
  const LaunchOptions options = parse_launch_options(argv);
  std::string step = "開始";
  try {
    // The feedback component looks for feedback.ini in the program's folders.
    feedback::use_context(ctx);

    step = "FAQ の準備";
    const bool faq_ready = set_up_faq(ctx);

    step = "設定の読み込み";
    const IniResult ini = read_ini(ctx);

    step = "開くフォルダの確認";
    const std::string launch = launch_path(ctx, options.args);

    step = "二重起動の確認";
    const bool running = already_running();
    const bool second_window = running && ini.settings.second_launch != "tab";
    if (running && ini.settings.second_launch == "tab") {
      if (hand_over(ctx, launch)) {
        // Whoever asked for the server waits for an address on standard
        // output; there is none, and this says where the folder went.
        if (options.serve) std::cout << handed_over_note(launch) << std::endl;
        return 0;
      }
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
    // Without its store the FAQ tab's methods are left out; the page's help
    // screen copes with their absence.
    if (faq_ready) api.attach_faq(bridge);

    step = "FAQ の初期データ";
    if (faq_ready) seed_faq(ctx);

    step = "アプリケーション ID の設定";
    platform.set_app_id(ctx);

    step = "画面の準備";
    UiThread* ui = platform.prepare_ui(ctx);
    const fs::path storage = ctx.here() / "WebView2";
    const fs::path icon = ctx.shipped("zelmo.ico").value_or(ctx.here() / "zelmo.ico");

    std::unique_ptr<WebWindow> window;
    std::string url;
    const bool desktop = platform.wants_window(ctx, options.serve);
    if (!desktop) {
      step = "ループバックサーバーの起動";
      auto server = std::make_unique<LoopbackServer>(bridge, *page, ctx, ui);
      // A port named on the command line is taken as asked. Otherwise the
      // last run's port, when still free, keeps the page's address the same,
      // and with it what the browser stored for the page.
      const std::optional<int> kept = options.port == 0 ? remembered_port(ctx) : std::nullopt;
      url = server->start(options.port != 0 ? options.port : kept.value_or(0), kept.has_value());
      if (url.empty()) throw std::runtime_error("ループバックサーバーを起動できません");
      if (options.port == 0 && kept != server->port()) remember_port(ctx, server->port());
      window = std::move(server);
    } else {
      step = "窓の作成";
      const WindowSpec spec{
          std::string(APP_NAME) + "  " + APP_BUILD, *page,   static_cast<int>(ini.settings.width),
          static_cast<int>(ini.settings.height),    storage, icon};
      window = platform.create_window(ctx, bridge, spec);
    }
    api.attach(window.get(), ui);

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
    platform.run();
    return 0;
  } catch (const std::exception& e) {
    const std::string report = std::string(e.what()) + "\n（" + step + " の途中）";
    ctx.log("[start] 起動できません: " + report);
    platform.show_failure(report);
    return 1;
  }
}

}  // namespace zelmo
