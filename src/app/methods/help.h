// The help screen's methods: the about box, revealing a path in the file
// manager, copying text, and the feedback form's calls (its information,
// screen capture, picture picking, revealing its settings file). Registered
// at start-up in every mode. Each call runs on its own bridge thread and
// holds no state: the feedback component is given the program's identity
// afresh at each feedback call, and dialogs and the clipboard go to the
// window's thread as it is at the time of the call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "common/paths.h"
#include "feedback/feedback_compose.h"
#include "web/bridge.h"
#include "web/ui_thread.h"
#include "web/web_window.h"

namespace zelmo {

// Every name register_help_methods offers.
inline constexpr const char* HELP_METHODS[] = {"about",          "reveal",          "copy_text",
                                               "fb_info",        "fb_capture",      "fb_send",
                                               "fb_pick_images", "fb_reveal_config"};

// The picture dialog's filter, in this order.
inline const std::vector<FileFilter> IMAGE_FILTER = {
    {"Image (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.webp)",
     {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.webp"}},
    {"All files (*.*)", {"*.*"}}};

// At most this many chosen pictures are taken, each at most this large.
inline constexpr std::size_t PICK_IMAGES_MAX = 20;
inline constexpr std::uintmax_t PICK_IMAGE_MAX_BYTES = 8u * 1024u * 1024u;

// The window's thread for dialogs and the clipboard, or null when there is none.
using HelpUi = std::function<UiThread*()>;

// How a path is shown in the file manager; the desktop's own by default,
// replaceable so that tests start no file manager. Each answers "" once the
// file manager is under way, or the error's text.
struct Revealer {
  std::function<std::string(const std::string& folder)> open_folder;
  std::function<std::string(const std::string& file)> select_file;
};
Revealer desktop_revealer();

// What the page and the feedback component know of the program: its folders
// and the main page found at start-up ("" when none was found).
struct HelpFacts {
  AppContext ctx;
  std::string html_path;
};

// A file: URL or a plain path as a path of `style`; other text unchanged.
std::string local_path(std::string_view path, PathStyle style = NATIVE_PATH_STYLE);

// "画面 " and the main page's file name without its extension.
std::string screen_label(const HelpFacts& facts);

// The program's lines for the environment block of every report, read afresh
// from the settings file.
std::vector<feedback::EnvLine> feedback_extra(const HelpFacts& facts);

// The about record without `text`. Raises what it cannot find out.
json about_info(const HelpFacts& facts);
// The about box's text from the record.
std::string about_text(const json& info);

// The bridge methods' bodies; each answers its record and never raises.
json about(const HelpFacts& facts);
json reveal(const std::string& path, const Revealer& revealer);
json copy_text(const json& text, UiQueue* ui);
json fb_info(const HelpFacts& facts);
// Sends one report (a null payload counts as empty) with the identity of now.
json fb_send(const HelpFacts& facts, const json& payload);
json fb_capture(const std::string& mode, UiQueue* ui);
json fb_pick_images(UiThread* ui);
json fb_reveal_config(const Revealer& revealer);

// "{kind}: {description}" for a caught failure.
std::string error_text(const std::exception& e);

void register_help_methods(Bridge& bridge, const HelpFacts& facts, HelpUi ui, Revealer revealer);

}  // namespace zelmo
