/*
 * Holds the parts of the installer window that do not depend on the platform: it reads the wished
 * size from the configuration and builds the Japanese texts shown when the window cannot open.
 */
#include "setup/installer_window.h"

#include "installer/installer_names.h"

namespace zelmo::setup {

namespace {

// Accepts whole numbers from 1 to 99999; a missing key, 0, 640.5, a number written as text or
// 100000 gives the fallback.
int whole_or(const json& config, const char* key, int fallback) {
  if (!config.is_object() || !config.contains(key)) return fallback;
  const json& v = config[key];
  if (v.is_number_integer() && v.get<long long>() > 0 && v.get<long long>() < 100000)
    return static_cast<int>(v.get<long long>());
  return fallback;
}

}  // namespace

int wished_width(const json& config) { return whole_or(config, "width", 640); }
int wished_height(const json& config) { return whole_or(config, "height", 660); }

std::string no_page_message() {
  return "画面ファイル（" + std::string(installer::HTML_NAME) +
         "）が見つかりません。\nインストーラを作り直してください。";
}

std::string no_component_message(const std::string& why) {
  return "画面を出すための部品が読み込めませんでした。\n" + why;
}

std::string no_window_message(const std::string& why) {
  return "画面を出せませんでした。\n" + why +
         "\n\nこのパソコンに「Microsoft Edge WebView2 ランタイム」が入っていない\n"
         "可能性があります。入れてから、もう一度実行してください。";
}

}  // namespace zelmo::setup
