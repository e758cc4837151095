// The installer's fixed names and texts: what it installs, which files of the
// user it never replaces, and the names of the files it leaves behind.
// Constants only.
#pragma once

#include <array>
#include <string_view>

namespace zelmo::installer {

inline constexpr std::string_view APP_NAME = "ゼルモ";
inline constexpr std::string_view INSTALLER_VERSION = "1.2.0";

// The user's settings, data and log: an install over an earlier version keeps
// them (with keep_settings on), and an uninstall never removes them.
inline constexpr std::array<std::string_view, 6> PROTECTED = {
    "zelmo_app.ini", "zelmo_app.log", "feedback.ini",
    "faq.db",        "ocr_fix.csv",   "grep_ocr_cache.json"};

// The settings file whose new keys are merged in, and the sections merged.
inline constexpr std::string_view MERGE_INI = "zelmo_app.ini";
inline constexpr std::array<std::string_view, 3> MERGE_SECTIONS = {"window", "behavior",
                                                                   "programs"};

// A page file that an earlier version left beside the executable, where it
// would hide the shipped one (matched ignoring case).
inline constexpr std::string_view STALE_HTML = "^zelmo[_v0-9.]*\\.html$";
// The end of a set-aside file's name (matched ignoring case).
inline constexpr std::string_view OLD_RE = "\\.old_\\d{8}_\\d{6}$";

inline constexpr std::string_view PENDING_NAME = "_あとで消す.txt";
// The start of an unpack folder's name.
inline constexpr std::string_view UNPACK_PREFIX = "zelmo_setup_";
inline constexpr std::string_view RESOURCE_FOLDER = "_internal";
inline constexpr std::string_view PAYLOAD_FOLDER = "payload";
inline constexpr std::string_view VERSION_FILE = "app_version.txt";
inline constexpr std::string_view HTML_NAME = "installer_ui.html";

}  // namespace zelmo::installer
