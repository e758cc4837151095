// The settings file zelmo_app.ini: its keys with their defaults and
// normalisation, and the reader `read_ini`. Nothing is cached: every caller
// reads the file anew, so a hand edit applies with the next operation.
// Blocking file read; safe from any thread (writes only to the log).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/app_context.h"

namespace zelmo {

inline constexpr const char* INI_FILE_NAME = "zelmo_app.ini";

struct Tool {
  std::string name;
  std::string cmd;
};

struct ShellMenuEntry {
  std::string name;
  std::string item;
};

struct Favorite {
  std::string name;
  std::string path;  // expanded
};

// Every key with its value after normalisation; the initialisers are the defaults.
struct Settings {
  std::int64_t width = 1100;
  std::int64_t height = 720;
  std::string theme = "white";
  std::string bg;
  std::string bar = "auto";
  std::int64_t timeout_sec = 5;
  bool show_hidden = false;
  std::string start_folder;
  std::int64_t size_timeout_sec = 60;
  std::int64_t auto_refresh_sec = 5;
  std::string lock_mode = "manual";
  std::string second_launch = "tab";
  std::string middle_click = "front";
  std::string lnk_folder = "ask";
  std::int64_t lock_max = 1000;
  std::string lock_item = "InfoCage FileShell > 解除";
  std::string lock_ui = "auto";
  std::string editor;
  std::string pilmo;
  std::int64_t recent_max = 30;
  std::string grep_exts;
  std::int64_t grep_max = 2000;
  std::int64_t grep_max_mb = 20;
  std::string grep_image_exts;
  std::string ocr_fix;
  std::int64_t ocr_timeout_sec = 120;
  bool preview = true;
  std::int64_t preview_width = 360;
  std::int64_t preview_max_mb = 30;
  std::string bar_label = "full";
  std::string title_color = "auto";

  std::vector<Tool> tools;
  std::vector<ShellMenuEntry> shellmenu;
};

struct IniResult {
  Settings settings;
  std::vector<Favorite> favorites;
  // Why the file was not read cleanly (the text of the "[ini]" log line after
  // "読めません: "); empty when it was, or when there is no file.
  std::string problem;
};

// The settings file of the program folder.
std::filesystem::path ini_path(const AppContext& ctx);

// Reads the settings file. Never fails: a missing file gives the defaults, an
// unreadable one the defaults, a "[ini]" log line and the `problem`.
IniResult read_ini(const AppContext& ctx);

// Reads settings from text already in memory (the same rules, minus the file).
IniResult read_ini_text(const AppContext& ctx, std::string_view bytes,
                        std::string_view file_name = INI_FILE_NAME);

// "true" words of a boolean setting: 1, true, yes, on, はい.
bool ini_bool(std::string_view value);

}  // namespace zelmo
