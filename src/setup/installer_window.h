// The installer's window on each platform: the page in a web view titled
// "ゼルモ セットアップ", sized and placed by window_place(), bound to the
// installer's bridge object; the message box that says why it cannot be
// shown; the desktop's metrics. Main thread; the window's run blocks until
// it closes.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "setup/installer_app.h"
#include "setup/installer_bridge.h"
#include "setup/window_place.h"

namespace zelmo::setup {

// Shows the window; 0 once it was shown and has been closed (an operation
// still running then is waited for), 1 when it could not be shown (a
// message box then said why).
int run_installer_window(const InstallerPaths& paths, const json& config,
                         InstallOperation on_install, UninstallOperation on_uninstall);

// A warning with an OK button and no owner window; the text goes to standard
// output when no box can be shown.
void message_box(const std::string& text, const std::string& title = "セットアップ");

// The work area, screen and resolution in physical pixels; nothing when any
// of them cannot be read.
std::optional<DesktopMetrics> desktop_metrics();

// The wished size of the configuration record: its "width" and "height", or
// 640 × 660.
int wished_width(const json& config);
int wished_height(const json& config);

// "画面ファイル（installer_ui.html）が見つかりません。…" and the other texts
// of a window that cannot be shown.
std::string no_page_message();
std::string no_component_message(const std::string& why);
std::string no_window_message(const std::string& why);

}  // namespace zelmo::setup
