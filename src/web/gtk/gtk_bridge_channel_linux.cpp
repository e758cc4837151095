#include "web/gtk/gtk_bridge_channel_linux.h"

#include <atomic>
#include <exception>
#include <optional>

#include "web/protocol.h"

namespace zelmo {

namespace {

constexpr char HANDLER_NAME[] = "zelmo";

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

}  // namespace

struct BridgeChannel::State : std::enable_shared_from_this<State> {
  GtkUi* ui = nullptr;
  const Bridge* bridge = nullptr;
  const AppContext* ctx = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* view = nullptr;  // UI thread only
  bool listening = false;         // UI thread only
  std::atomic<bool> gone{false};

  void evaluate(const std::string& script) {
    if (!view) return;
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, on_eval_done,
                                        const_cast<AppContext*>(ctx));
  }

  void answer(const PageCall& call) {
    std::weak_ptr<State> weak = weak_from_this();
    GtkUi* loop = ui;
    // Runs on the worker (or here, for an unknown name); the page is touched
    // only on the UI thread, and not at all once the window is gone.
    auto done = [weak, loop, id = call.id](const CallOutcome& outcome) {
      loop->post([weak, line = settle_line(id, outcome)] {
        if (auto state = weak.lock()) state->evaluate(line);
      });
    };
    try {
      bridge->call_async(call.method, call.args, done);
    } catch (const std::exception& e) {
      // No thread to run the call on: the page still gets its answer.
      done(refused_call(CallOutcome::Kind::failed, e.what()));
    }
  }

  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* state = static_cast<State*>(self);
    std::string text;
    if (!message_text(result, text)) {
      state->ctx->log("[bridge] JSON の文字列でないメッセージを無視しました");
      return;
    }
    std::string why;
    std::optional<PageCall> call = parse_page_call(text, &why);
    if (!call) {
      state->ctx->log("[bridge] 形式の違うメッセージを無視しました: " + why);
      return;
    }
    state->answer(*call);
  }
};

BridgeChannel::BridgeChannel(GtkUi& ui, const Bridge& bridge, const AppContext& ctx)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.ui = &ui;
  s.bridge = &bridge;
  s.ctx = &ctx;
  s.content = webkit_user_content_manager_new();
  // Connected before registering, so no early message is missed.
  g_signal_connect(s.content, "script-message-received::zelmo", G_CALLBACK(State::on_message), &s);
  webkit_user_content_manager_register_script_message_handler(s.content, HANDLER_NAME);
  s.listening = true;
}

BridgeChannel::~BridgeChannel() {
  close();
  g_object_unref(state_->content);
}

WebKitUserContentManager* BridgeChannel::content() const { return state_->content; }

void BridgeChannel::set_view(WebKitWebView* view) {
  state_->view = view;
  if (!view) state_->gone = true;
}

void BridgeChannel::close() {
  State& s = *state_;
  if (!s.listening) return;
  s.listening = false;
  g_signal_handlers_disconnect_by_data(s.content, &s);
  webkit_user_content_manager_unregister_script_message_handler(s.content, HANDLER_NAME);
}

bool BridgeChannel::run_script(std::string script) {
  if (state_->gone) return false;
  std::weak_ptr<State> weak = state_;
  return state_->ui->post([weak, script = std::move(script)] {
    if (auto state = weak.lock()) state->evaluate(script);
  });
}

}  // namespace zelmo
