#include "web/gtk/gtk_page_loader_linux.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>

#include "web/gtk/navigation_policy.h"

namespace zelmo {

namespace {

constexpr int MAX_CRASH_RELOADS = 3;

// Files dropped on the page must never make the view open them; the page's
// own drop handlers still see the event.
constexpr char KEEP_DROPPED_FILES[] = "document.addEventListener('drop', e => e.preventDefault())";

// Long addresses (data: URLs) would flood the log.
std::string shorten(std::string_view text) {
  constexpr size_t LIMIT = 200;
  return text.size() <= LIMIT ? std::string(text) : std::string(text.substr(0, LIMIT)) + "…";
}

void on_browser_launched(GObject*, GAsyncResult* result, gpointer ctx_ptr) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error) && error) {
    static_cast<const AppContext*>(ctx_ptr)->log(
        std::string("[window] リンクを開くブラウザがありません: ") + error->message);
    g_error_free(error);
  }
}

}  // namespace

struct PageLoader::State : std::enable_shared_from_this<State> {
  GtkUi* ui = nullptr;
  const AppContext* ctx = nullptr;
  std::string page_uri;

  // UI thread only.
  WebKitWebView* view = nullptr;
  bool load_failed = false;
  int crash_reloads = 0;

  std::mutex mu;
  std::condition_variable cv;
  bool loaded = false;
  bool gone = false;
  std::function<void(const std::string&)> link_handler;

  void open_external(const std::string& uri) {
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard lock(mu);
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

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's default
    auto* state = static_cast<State*>(self);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string uri = raw ? raw : "";
    NavigationVerdict verdict = judge_navigation(uri, state->page_uri);

    // The page is the whole program: it never opens a second window of itself.
    if (verdict == NavigationVerdict::allow &&
        type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (verdict == NavigationVerdict::external) {
      state->open_external(uri);
    } else {
      state->ctx->log("[window] ページからの移動を断りました: " + shorten(uri));
    }
    return TRUE;
  }

  // window.open() asks for a new view here (links with a target come through
  // decide-policy instead). No second view is ever made.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* state = static_cast<State*>(self);
    const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string uri = raw ? raw : "";
    if (judge_navigation(uri, state->page_uri) == NavigationVerdict::external) {
      state->open_external(uri);
    } else {
      state->ctx->log("[window] 新しい窓を断りました: " + shorten(uri));
    }
    return nullptr;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* state = static_cast<State*>(self);
    if (event == WEBKIT_LOAD_STARTED) state->load_failed = false;
    if (event != WEBKIT_LOAD_FINISHED || state->load_failed) return;
    const gchar* uri = webkit_web_view_get_uri(view);
    if (!uri || state->page_uri.empty() ||
        std::strncmp(uri, state->page_uri.c_str(), state->page_uri.size()) != 0 ||
        judge_navigation(uri, state->page_uri) != NavigationVerdict::allow)
      return;
    // WebKit may report the load finished before the page's deferred module
    // script has run, and calls into the page would then find no functions.
    // The page counts as loaded once its document is complete, which comes
    // after every deferred script.
    webkit_web_view_call_async_javascript_function(
        view,
        "await new Promise(r => document.readyState === 'complete' ? r() "
        ": addEventListener('load', () => r(), {once: true})); return true;",
        -1, nullptr, nullptr, nullptr, nullptr, &State::on_document_complete,
        new std::weak_ptr<State>(state->weak_from_this()));
  }

  static void on_document_complete(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value) g_object_unref(value);
    if (error) {
      // A newer load replaced the document; its own completion will count.
      g_error_free(error);
      return;
    }
    auto state = weak->lock();
    if (!state) return;
    std::lock_guard lock(state->mu);
    state->loaded = true;
    state->cv.notify_all();
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self) {
    auto* state = static_cast<State*>(self);
    state->load_failed = true;
    // A navigation we refused, or one the page replaced, is no failure.
    if (!g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) &&
        !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
      state->ctx->log("[window] ページを読み込めません: " + shorten(uri ? uri : "") + ": " +
                      error->message);
    return FALSE;
  }

  static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
    auto* state = static_cast<State*>(self);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                          ? "メモリが足りなくなりました"
                          : "異常終了しました";
    state->ctx->log(std::string("[window] ページの処理が") + why);
    // A blank window helps nobody; a few fresh starts of the page are worth a
    // try, endless ones are not.
    if (state->crash_reloads++ < MAX_CRASH_RELOADS)
      webkit_web_view_load_uri(view, state->page_uri.c_str());
  }
};

PageLoader::PageLoader(GtkUi& ui, const AppContext& ctx, std::string page_uri)
    : state_(std::make_shared<State>()) {
  state_->ui = &ui;
  state_->ctx = &ctx;
  state_->page_uri = std::move(page_uri);
}

PageLoader::~PageLoader() = default;

void PageLoader::attach(WebKitWebView* view, WebKitUserContentManager* content) {
  State& s = *state_;
  s.view = view;
  // Added to every document the view loads, a reloaded one too, before the
  // page's own scripts run.
  WebKitUserScript* script =
      webkit_user_script_new(KEEP_DROPPED_FILES, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  g_signal_connect(view, "decide-policy", G_CALLBACK(State::on_decide_policy), &s);
  g_signal_connect(view, "create", G_CALLBACK(State::on_create), &s);
  g_signal_connect(view, "load-changed", G_CALLBACK(State::on_load_changed), &s);
  g_signal_connect(view, "load-failed", G_CALLBACK(State::on_load_failed), &s);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(State::on_process_ended), &s);
}

void PageLoader::load() {
  State& s = *state_;
  if (!s.view || s.page_uri.empty()) return;
  webkit_web_view_load_uri(s.view, s.page_uri.c_str());
}

void PageLoader::detach() {
  State& s = *state_;
  if (s.view) g_signal_handlers_disconnect_by_data(s.view, &s);
  s.view = nullptr;
  std::lock_guard lock(s.mu);
  s.gone = true;
  s.cv.notify_all();
}

bool PageLoader::wait_loaded(double seconds) {
  State& s = *state_;
  std::unique_lock lock(s.mu);
  // The load finishes on the UI thread; waiting there would only stall it.
  if (s.ui->on_ui_thread()) return s.loaded;
  s.cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return s.loaded || s.gone; });
  return s.loaded;
}

void PageLoader::on_external_link(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(state_->mu);
  state_->link_handler = std::move(handler);
}

const std::string& PageLoader::page_uri() const { return state_->page_uri; }

}  // namespace zelmo
