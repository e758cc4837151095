// The feedback component: the identity the main program gives, the settings
// of feedback.ini kept in memory, the information record the form is built
// from, subject and body composition with the environment lines, and the
// saved copy. Free functions around module-wide state; calls come from
// bridge threads at once, so the state sits behind a lock and every call
// works on a copy (the last setup or reload wins).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "feedback/feedback_compose.h"
#include "feedback/feedback_config.h"
#include "feedback/feedback_store.h"

namespace zelmo::feedback {

inline constexpr const char* MODULE_VERSION = "1.2";

// Sets each identity value given non-empty (the extra lines when the list is
// not empty) and keeps the earlier one otherwise. Answers info().
json setup(std::string_view app = "", std::string_view version = "", std::string_view screen = "",
           const std::vector<EnvLine>& extra = {});

// The program and resource folders feedback.ini is looked for in; the
// running executable's until set. For the main program's start and tests.
void use_context(const AppContext& context);

// Everything the form needs, with the settings loaded afresh. Never holds
// the SMTP password or the full Teams address.
json info();

std::filesystem::path config_path();
// Loads feedback.ini afresh and keeps the result.
Settings reload_config();
// The kept settings, loaded first when there are none yet.
Settings settings();

std::string app_name();
std::string app_version();
std::vector<EnvLine> env_lines();

// The report fields of `payload` under the current identity and settings.
Fields report_fields(const json& payload);

std::string build_subject(const json& payload);
std::string build_body(const json& payload, bool with_env = true);

// The saved-copies folder of `s` (the kept settings when not given).
std::filesystem::path _save_dir(const std::optional<Settings>& s = std::nullopt);

// Saves the copy of one report under the current local time.
StoreResult _store(const json& payload, std::string_view subject, std::string_view body);

// Appends one line to the program's log (zelmo_app.log in the program
// folder); `message` starts with the area's tag.
void log_line(std::string_view message);

// Back to no identity, no kept settings and the executable's folders, for tests.
void reset_settings();

}  // namespace zelmo::feedback
