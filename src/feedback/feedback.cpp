/*
 * Keeps the identity, the loaded settings and the folder context in one locked state, and builds
 * the form's record, subject, body and saved copy from it. The helpers ending in _of take no lock;
 * they work on a State copy and, where needed, Settings passed in by the public functions. setup,
 * info and reload_config read the settings file again, while the other calls that need settings
 * use the kept ones and load only when there are none. The lock is held just for copying or
 * changing the state, not while files are read or text is composed.
 */
#include "feedback/feedback.h"

#include <mutex>

#include "common/clock.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "feedback/system_facts.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;

// An empty `loaded` means nothing was read yet; an empty `context` means the executable's own
// folders.
struct State {
  Identity given;
  std::vector<EnvLine> extra;
  std::optional<Settings> loaded;
  std::optional<AppContext> context;
};

// Created at first use, so it also works for a call made during static initialization. The mutex
// is not recursive: code holding it must not call state(), settings() or info().
std::mutex& state_lock() {
  static std::mutex m;
  return m;
}

// Hold state_lock() for as long as the reference is used; readers take the copy from state()
// instead.
State& state_ref() {
  static State s;
  return s;
}

State state() {
  std::lock_guard<std::mutex> hold(state_lock());
  return state_ref();
}

AppContext context_of(const State& s) {
  return s.context ? *s.context : AppContext::for_executable();
}

// The first value that is not blank wins: the settings file, then setup, then the executable's
// file name with its extension, then a fixed word. The name is therefore never empty, which the
// save folder below relies on.
std::string app_name_of(const State& st, const Settings& s) {
  if (!trim(s.app_name).empty()) return trim(s.app_name);
  if (!trim(st.given.app).empty()) return trim(st.given.app);
  std::string exe = executable_path();
  if (!exe.empty()) {
    std::string file_name = path_to_utf8(path_from_utf8(exe).filename());
    if (!file_name.empty()) return file_name;
  }
  return "アプリ";
}

// Unlike the name, this may stay empty; the composed subject then leaves the version out.
std::string app_version_of(const State& st, const Settings& s) {
  if (!trim(s.app_version).empty()) return trim(s.app_version);
  return trim(st.given.version);
}

Identity identity_of(const State& st, const Settings& s) {
  return {app_name_of(st, s), app_version_of(st, s), st.given.screen};
}

// Facts that come back empty are skipped, but the C++ line and the time are always there. Lines
// from setup are added as given, even with an empty value, and the time is read afresh at each
// call.
std::vector<EnvLine> env_lines_of(const State& st) {
  std::vector<EnvLine> lines;
  auto add = [&lines](const char* name, std::string value) {
    if (!value.empty()) lines.push_back({name, std::move(value)});
  };
  add("PC名", host_name());
  add("ユーザー名", user_name());
  add("OS", os_text());
  add("実行体", executable_path());
  lines.push_back({"C++", runtime_text()});
  for (const EnvLine& e : st.extra) lines.push_back(e);
  lines.push_back({"日時", local_time_text("%Y/%m/%d %H:%M:%S")});
  return lines;
}

// The file is read between two short locks, so a slow disk does not hold up other threads. When
// two loads overlap, the one that stores last stays.
Settings load_into_state() {
  State st = state();
  Settings s = _load_config(config_path(context_of(st)));
  std::lock_guard<std::mutex> hold(state_lock());
  state_ref().loaded = s;
  return s;
}

// A save_dir from the settings is used as the whole path after its variables are expanded.
// Otherwise the folder is built as base/app folder/feedback, with the user's profile folder as
// base when LOCALAPPDATA is missing or empty.
fs::path save_dir_of(const State& st, const Settings& s) {
  if (!trim(s.save_dir).empty()) return path_from_utf8(expand_variables(trim(s.save_dir)));
  std::string base = env_value("LOCALAPPDATA").value_or("");
  if (base.empty()) base = profile_folder();
  return path_from_utf8(base) / path_from_utf8(app_folder_name(app_name_of(st, s))) / "feedback";
}

}  // namespace

json setup(std::string_view app, std::string_view version, std::string_view screen,
           const std::vector<EnvLine>& extra) {
  {
    // The inner block ends the lock before info(), which locks again and would otherwise hang on
    // itself. An empty argument cannot clear an earlier value, and a given `extra` replaces the
    // earlier list instead of adding to it.
    std::lock_guard<std::mutex> hold(state_lock());
    State& st = state_ref();
    if (!app.empty()) st.given.app = app;
    if (!version.empty()) st.given.version = version;
    if (!screen.empty()) st.given.screen = screen;
    if (!extra.empty()) st.extra = extra;
  }
  return info();
}

void use_context(const AppContext& context) {
  std::lock_guard<std::mutex> hold(state_lock());
  // Settings already kept are left alone, so a new folder takes effect on them only at the next
  // info(), setup() or reload_config().
  state_ref().context = context;
}

json info() {
  Settings s = load_into_state();
  State st = state();
  std::string method = _mail_method(s.mail_method);
  std::string mail_to = trim(s.mail_to);
  std::string reason;
  // Only the first gap is reported: with both the recipient and the SMTP server missing, the
  // reason names the recipient. The server matters for the "smtp" method alone.
  if (mail_to.empty()) {
    reason = "宛先（mail_to）が未設定です";
  } else if (method == "smtp" && trim(s.smtp_server).empty()) {
    reason = "SMTP サーバ（smtp_server）が未設定です";
  }
  bool mail_ready = reason.empty();
  bool teams_ready = !trim(s.teams_url).empty();
  const char* method_label = method == "smtp"  ? "SMTP で直接送信"
                             : method == "eml" ? "下書きファイルを開く"
                                               : "下書きを開く";
  json templates = json::object();
  // Pairs the two arrays by position, so a new kind needs its template at the same index.
  for (std::size_t i = 0; i < KINDS.size(); ++i) templates[KINDS[i]] = TEMPLATES[i];
  json env = json::array();
  for (const EnvLine& e : env_lines_of(st)) env.push_back({{"name", e.name}, {"value", e.value}});
  return {
      {"module", MODULE_VERSION},
      {"app", app_name_of(st, s)},
      {"version", app_version_of(st, s)},
      {"screen", st.given.screen},
      {"kinds", KINDS},
      {"templates", templates},
      {"labels", LABELS},
      {"mail_ready", mail_ready},
      {"mail_reason", reason},
      {"mail_to", mail_to},
      {"mail_cc", trim(s.mail_cc)},
      {"mail_method", method},
      {"mail_method_label", method_label},
      {"teams_ready", teams_ready},
      {"teams_host", _host_of(s.teams_url)},
      {"send_mail", _as_bool(s.send_mail, true) && mail_ready},
      {"send_teams", _as_bool(s.send_teams, true) && teams_ready},
      {"config", path_to_utf8(s.path)},
      {"config_state", s.state},
      {"save_dir", path_to_utf8(save_dir_of(st, s))},
      {"env", env},
  };
}

fs::path config_path() { return config_path(context_of(state())); }

Settings reload_config() { return load_into_state(); }

Settings settings() {
  {
    // The lock ends with this block because load_into_state takes it again. Two first callers may
    // both load; each gets a valid result.
    std::lock_guard<std::mutex> hold(state_lock());
    if (state_ref().loaded) return *state_ref().loaded;
  }
  return load_into_state();
}

std::string app_name() {
  Settings s = settings();
  return app_name_of(state(), s);
}

std::string app_version() {
  Settings s = settings();
  return app_version_of(state(), s);
}

std::vector<EnvLine> env_lines() { return env_lines_of(state()); }

Fields report_fields(const json& payload) {
  Settings s = settings();
  return _fields(payload, identity_of(state(), s));
}

std::string build_subject(const json& payload) {
  Settings s = settings();
  return compose_subject(payload, identity_of(state(), s), s.mail_subject);
}

std::string build_body(const json& payload, bool with_env) {
  Settings s = settings();
  State st = state();
  std::vector<EnvLine> env;
  // A null pointer, not an empty list, is what drops the environment part: compose_body would
  // still write the rule and heading for an empty list.
  if (with_env) env = env_lines_of(st);
  return compose_body(payload, identity_of(st, s), with_env ? &env : nullptr);
}

fs::path _save_dir(const std::optional<Settings>& s) {
  return save_dir_of(state(), s ? *s : settings());
}

StoreResult _store(const json& payload, std::string_view subject, std::string_view body) {
  // The stamp is exact to the second, in the form 20261102_123559.
  return store_copy(_save_dir(), payload, subject, body, local_time_text("%Y%m%d_%H%M%S"));
}

void log_line(std::string_view message) { context_of(state()).log(message); }

void reset_settings() {
  std::lock_guard<std::mutex> hold(state_lock());
  state_ref() = State{};
}

}  // namespace zelmo::feedback
