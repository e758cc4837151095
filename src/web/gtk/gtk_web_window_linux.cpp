#include "web/gtk/gtk_web_window_linux.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

#include "common/os_names.h"
#include "web/gtk/gtk_file_drag_linux.h"
#include "web/gtk/gtk_file_drop_linux.h"
#include "web/gtk/gtk_window_manager_linux.h"
#include "web/gtk/navigation_policy.h"
#include "web/gtk/page_message.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

constexpr int MIN_WIDTH = 640;
constexpr int MIN_HEIGHT = 400;
constexpr int MAX_CRASH_RELOADS = 3;
constexpr char HANDLER_NAME[] = "zelmo";
constexpr char NO_WINDOW[] = "ウィンドウがありません";

// Long addresses (data: URLs) would flood the log.
std::string shorten(std::string_view text) {
  constexpr size_t LIMIT = 200;
  return text.size() <= LIMIT ? std::string(text) : std::string(text.substr(0, LIMIT)) + "…";
}

std::string file_uri(const fs::path& page) {
  std::error_code ec;
  fs::path absolute = fs::absolute(page, ec);
  gchar* uri = g_filename_to_uri((ec ? page : absolute).c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

}  // namespace

struct GtkWebWindow::Core : std::enable_shared_from_this<Core> {
  GtkUi* ui = nullptr;
  const Bridge* bridge = nullptr;
  const AppContext* ctx = nullptr;
  std::string page_uri;

  // UI thread only.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebsiteDataManager* data = nullptr;
  WebKitWebContext* web_context = nullptr;
  WebKitUserContentManager* content = nullptr;
  FileDropWatch drops;
  FileDragSource drags;
  bool tearing_down = false;
  bool closed_reported = false;
  bool load_failed = false;
  int crash_reloads = 0;

  std::atomic<bool> gone{false};

  std::mutex load_mu;
  std::condition_variable load_cv;
  bool loaded = false;

  std::mutex handlers_mu;
  std::function<void(std::vector<std::string>)> drop_handler;
  std::function<void()> closed_handler;
  std::function<void(const std::string&)> link_handler;

  void evaluate(const std::string& script);
  void answer(const PageCall& call);
  void report_closed();
  void open_external(const std::string& uri);

  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_document_complete(GObject* view, GAsyncResult* result, gpointer data);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
};

namespace {

void on_eval_done(GObject* view, GAsyncResult* result, gpointer ctx_ptr) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  if (!error) return;
  // Scripts whose last value cannot travel back (a promise, a function) are
  // fine; only a script that threw is worth a line.
  if (g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED))
    static_cast<const AppContext*>(ctx_ptr)->log(std::string("[eval] スクリプトが失敗しました: ") +
                                                 error->message);
  g_error_free(error);
}

// The page posts JSON text; an object is accepted too, as its JSON form.
bool message_text(WebKitJavascriptResult* result, std::string& text) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value) return false;
  gchar* chars = nullptr;
  if (jsc_value_is_string(value)) {
    chars = jsc_value_to_string(value);
  } else if (jsc_value_is_object(value)) {
    chars = jsc_value_to_json(value, 0);  // null for cycles and the like
    if (!chars) jsc_context_clear_exception(jsc_value_get_context(value));
  }
  if (!chars) return false;
  text = chars;
  g_free(chars);
  return true;
}

void on_browser_launched(GObject*, GAsyncResult* result, gpointer ctx_ptr) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error) && error) {
    static_cast<const AppContext*>(ctx_ptr)->log(std::string("[window] リンクを開くブラウザがありません: ") +
                                                 error->message);
    g_error_free(error);
  }
}

}  // namespace

void GtkWebWindow::Core::evaluate(const std::string& script) {
  if (!view) return;
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, on_eval_done,
                                      const_cast<AppContext*>(ctx));
}

void GtkWebWindow::Core::answer(const PageCall& call) {
  std::weak_ptr<Core> weak = weak_from_this();
  GtkUi* loop = ui;
  // Runs on the worker (or here, for an unknown name); the page is touched
  // only on the UI thread, and not at all once the window is gone.
  auto done = [weak, loop, id = call.id](CallOutcome outcome) {
    loop->post([weak, line = settle_line(id, outcome)] {
      if (auto core = weak.lock()) core->evaluate(line);
    });
  };
  try {
    bridge->call_async(call.method, call.args, done);
  } catch (const std::exception& e) {
    // No thread to run the call on: the page still gets its answer.
    CallOutcome failed;
    failed.kind = CallOutcome::Kind::failed;
    failed.error = e.what();
    done(std::move(failed));
  }
}

void GtkWebWindow::Core::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer self) {
  auto* core = static_cast<Core*>(self);
  std::string text;
  if (!message_text(result, text)) {
    core->ctx->log("[bridge] JSON の文字列でないメッセージを無視しました");
    return;
  }
  std::string why;
  std::optional<PageCall> call = parse_page_call(text, &why);
  if (!call) {
    core->ctx->log("[bridge] 形式の違うメッセージを無視しました: " + why);
    return;
  }
  core->answer(*call);
}

void GtkWebWindow::Core::open_external(const std::string& uri) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(handlers_mu);
    handler = link_handler;
  }
  if (handler) {
    handler(uri);
    return;
  }
  GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gdk_display_get_default());
  g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr,
                                          on_browser_launched, const_cast<AppContext*>(ctx));
  g_object_unref(launch);
}

gboolean GtkWebWindow::Core::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                              WebKitPolicyDecisionType type, gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's default
  auto* core = static_cast<Core*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string uri = raw ? raw : "";
  NavigationVerdict verdict = judge_navigation(uri, core->page_uri);

  // The page is the whole program: it never opens a second window of itself.
  if (verdict == NavigationVerdict::allow &&
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::external) {
    core->open_external(uri);
  } else {
    core->ctx->log("[window] ページからの移動を断りました: " + shorten(uri));
  }
  return TRUE;
}

// window.open() asks for a new view here (links with a target come through
// decide-policy instead). No second view is ever made.
GtkWidget* GtkWebWindow::Core::on_create(WebKitWebView*, WebKitNavigationAction* action,
                                         gpointer self) {
  auto* core = static_cast<Core*>(self);
  const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string uri = raw ? raw : "";
  if (judge_navigation(uri, core->page_uri) == NavigationVerdict::external) {
    core->open_external(uri);
  } else {
    core->ctx->log("[window] 新しい窓を断りました: " + shorten(uri));
  }
  return nullptr;
}

void GtkWebWindow::Core::on_load_changed(WebKitWebView* view, WebKitLoadEvent event,
                                         gpointer self) {
  auto* core = static_cast<Core*>(self);
  if (event == WEBKIT_LOAD_STARTED) core->load_failed = false;
  if (event != WEBKIT_LOAD_FINISHED || core->load_failed) return;
  const gchar* uri = webkit_web_view_get_uri(view);
  if (!uri || core->page_uri.empty() ||
      std::strncmp(uri, core->page_uri.c_str(), core->page_uri.size()) != 0 ||
      judge_navigation(uri, core->page_uri) != NavigationVerdict::allow)
    return;
  // WebKit may report the load finished before the page's deferred module
  // script has run, and calls into the page would then find no functions.
  // The page counts as loaded once its document is complete, which comes
  // after every deferred script.
  webkit_web_view_call_async_javascript_function(
      view,
      "await new Promise(r => document.readyState === 'complete' ? r() "
      ": addEventListener('load', () => r(), {once: true})); return true;",
      -1, nullptr, nullptr, nullptr, nullptr, &Core::on_document_complete,
      new std::weak_ptr<Core>(core->weak_from_this()));
}

void GtkWebWindow::Core::on_document_complete(GObject* view, GAsyncResult* result,
                                              gpointer data) {
  std::unique_ptr<std::weak_ptr<Core>> weak(static_cast<std::weak_ptr<Core>*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  if (error) {
    // A newer load replaced the document; its own completion will count.
    g_error_free(error);
    return;
  }
  auto core = weak->lock();
  if (!core) return;
  std::lock_guard lock(core->load_mu);
  core->loaded = true;
  core->load_cv.notify_all();
}

gboolean GtkWebWindow::Core::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri,
                                            GError* error, gpointer self) {
  auto* core = static_cast<Core*>(self);
  core->load_failed = true;
  // A navigation we refused, or one the page replaced, is no failure.
  if (!g_error_matches(error, WEBKIT_POLICY_ERROR,
                       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) &&
      !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    core->ctx->log("[window] ページを読み込めません: " + shorten(uri ? uri : "") + ": " +
                   error->message);
  return FALSE;
}

void GtkWebWindow::Core::on_process_ended(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* core = static_cast<Core*>(self);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* why =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "メモリが足りなくなりました" : "異常終了しました";
  core->ctx->log(std::string("[window] ページの処理が") + why);
  // A blank window helps nobody; a few fresh starts of the page are worth a
  // try, endless ones are not.
  if (core->crash_reloads++ < MAX_CRASH_RELOADS)
    webkit_web_view_load_uri(view, core->page_uri.c_str());
}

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
  if (core->view) {
    core->drops.detach();
    core->drags.detach();
    g_signal_handlers_disconnect_by_data(core->view, core);
  }
  if (core->ui->dialog_parent() == GTK_WINDOW(core->window)) core->ui->set_dialog_parent(nullptr);
  core->window = nullptr;
  core->view = nullptr;
  core->gone = true;
  {
    std::lock_guard lock(core->load_mu);
    core->load_cv.notify_all();
  }
  // Destroyed by anything but our own destructor (the display going away)
  // still means the window is closed.
  if (!core->tearing_down) core->report_closed();
}

GtkWebWindow::GtkWebWindow(GtkUi& ui, const Bridge& bridge, const AppContext& ctx,
                           const std::string& title, const fs::path& page, int width, int height,
                           const fs::path& storage, const fs::path& icon)
    : core_(std::make_shared<Core>()) {
  Core& c = *core_;
  c.ui = &ui;
  c.bridge = &bridge;
  c.ctx = &ctx;
  c.page_uri = file_uri(page);

  // Local storage must outlive the process, so the data has a fixed home
  // instead of an ephemeral session or the desktop user's shared default.
  std::error_code ec;
  fs::path home = fs::absolute(storage, ec);
  if (ec) home = storage;
  fs::create_directories(home, ec);
  if (ec)
    ctx.log("[window] 保存用フォルダを作れません: " + home.string() + ": " + ec.message());
  std::string data_dir = (home / "data").string();
  std::string cache_dir = (home / "cache").string();
  c.data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                           "base-cache-directory", cache_dir.c_str(), nullptr);
  c.web_context = webkit_web_context_new_with_website_data_manager(c.data);

  c.content = webkit_user_content_manager_new();
  // Connected before registering, so no early message is missed.
  g_signal_connect(c.content, "script-message-received::zelmo", G_CALLBACK(Core::on_message), &c);
  webkit_user_content_manager_register_script_message_handler(c.content, HANDLER_NAME);

  c.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", c.web_context,
                                        "user-content-manager", c.content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(c.view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // window.open() of a web link, even after an awaited bridge call, must
  // reach the browser; no window is ever opened here (see decide-policy).
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  g_signal_connect(c.view, "decide-policy", G_CALLBACK(Core::on_decide_policy), &c);
  // The page draws its own menus; WebKit's (reload, inspect) must not appear.
  g_signal_connect(c.view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   &c);
  g_signal_connect(c.view, "create", G_CALLBACK(Core::on_create), &c);
  g_signal_connect(c.view, "load-changed", G_CALLBACK(Core::on_load_changed), &c);
  g_signal_connect(c.view, "load-failed", G_CALLBACK(Core::on_load_failed), &c);
  g_signal_connect(c.view, "web-process-terminated", G_CALLBACK(Core::on_process_ended), &c);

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
  if (c.page_uri.empty()) {
    ctx.log("[window] ページのファイル URL を作れません: " + page.string());
  } else {
    webkit_web_view_load_uri(c.view, c.page_uri.c_str());
  }
}

GtkWebWindow::~GtkWebWindow() {
  Core& c = *core_;
  c.tearing_down = true;
  g_signal_handlers_disconnect_by_data(c.content, &c);
  webkit_user_content_manager_unregister_script_message_handler(c.content, HANDLER_NAME);
  if (c.window) gtk_widget_destroy(c.window);
  g_object_unref(c.content);
  g_object_unref(c.web_context);
  g_object_unref(c.data);
}

bool GtkWebWindow::eval(const std::string& script) {
  if (core_->gone) return false;
  std::weak_ptr<Core> weak = core_;
  return core_->ui->post([weak, script] {
    if (auto core = weak.lock()) core->evaluate(script);
  });
}

bool GtkWebWindow::wait_loaded(double seconds) {
  Core& c = *core_;
  std::unique_lock lock(c.load_mu);
  // The load finishes on the UI thread; waiting there would only stall it.
  if (c.ui->on_ui_thread()) return c.loaded;
  c.load_cv.wait_for(lock, std::chrono::duration<double>(seconds),
                     [&] { return c.loaded || c.gone; });
  return c.loaded;
}

bool GtkWebWindow::on_drop(std::function<void(std::vector<std::string>)> handler) {
  std::lock_guard lock(core_->handlers_mu);
  core_->drop_handler = std::move(handler);
  return true;
}

void GtkWebWindow::on_closed(std::function<void()> handler) {
  std::lock_guard lock(core_->handlers_mu);
  core_->closed_handler = std::move(handler);
}

void GtkWebWindow::on_external_link(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(core_->handlers_mu);
  core_->link_handler = std::move(handler);
}

bool GtkWebWindow::post(std::function<void()> fn) { return core_->ui->post(std::move(fn)); }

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
  bool posted = core_->ui->post(
      [weak, paths = std::vector<std::string>(paths), uris = std::move(uris), on_end = std::move(on_end)]() mutable {
        auto core = weak.lock();
        if (!core || !core->view) {
          if (on_end) on_end();
          return;
        }
        core->drags.start(std::move(paths), std::move(uris), std::move(on_end));
      });
  if (!posted) return "ウィンドウが応答しません";
  return "";
}

std::optional<std::vector<std::string>> GtkWebWindow::save_dialog(
    const std::string& folder, const std::string& file_name,
    const std::vector<FileFilter>& filters) {
  return core_->ui->save_dialog(folder, file_name, filters);
}

std::optional<std::vector<std::string>> GtkWebWindow::open_dialog(
    bool multiple, const std::vector<FileFilter>& filters) {
  return core_->ui->open_dialog(multiple, filters);
}

std::optional<std::string> GtkWebWindow::folder_dialog(const std::string& initial) {
  return core_->ui->folder_dialog(initial);
}

std::string GtkWebWindow::bring_front() {
  std::weak_ptr<Core> weak = core_;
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

const std::string& GtkWebWindow::page_uri() const { return core_->page_uri; }

GtkWidget* GtkWebWindow::widget() const { return core_->window; }

WebKitWebView* GtkWebWindow::view() const { return core_->view; }

}  // namespace zelmo
