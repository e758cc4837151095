// The FAQ tab's methods: the fragment page, the entries through the FAQ
// store, Markdown files in and out (with the window's file dialogs when no
// path is given) and links opened outside the window. Added once at start-up,
// and only when the store could be set up, so a broken FAQ never stops the
// program. Each call runs on its own bridge thread; a file dialog blocks only
// that thread until the user answers.
#pragma once

#include <functional>
#include <string>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"
#include "web/ui_thread.h"

namespace zelmo {

// Every name attach_faq_methods offers.
inline constexpr const char* FAQ_METHODS[] = {"faq_ui",     "faq_open",   "faq_image", "faq_list",
                                              "faq_save",   "faq_delete", "faq_move",  "faq_text",
                                              "faq_import", "faq_export"};

// The window's thread that shows file dialogs, or null when there is none.
using DialogHost = std::function<UiThread*()>;

// {ok, path, html} for faq_ui.html (program folder first), or {ok: false, message}.
json faq_ui_html(const AppContext& ctx);

// Opens a web address in the browser or an existing path with its program.
json faq_open(const std::string& url);

// Imports `path`, or the file the user picks when `path` is null or "".
json faq_import(const DialogHost& dialogs, const json& path, bool overwrite);

// Exports the entries the same filter lists to `path`, or where the user
// picks when `path` is null or "" (proposed in the program folder).
json faq_export(const AppContext& ctx, const DialogHost& dialogs, const std::string& q,
                const std::string& category, const json& path);

// Adds the FAQ methods the bridge does not have yet; one it already has
// stays as it is.
void attach_faq_methods(Bridge& bridge, const AppContext& ctx, DialogHost dialogs);

}  // namespace zelmo
