// The program's name, version and identity, and the version text shown to the
// user. Constants only.
#pragma once

#include <string>

namespace zelmo {

inline constexpr const char* APP_NAME = "ゼルモ";
inline constexpr const char* APP_VERSION = "1.34.0";
inline constexpr const char* APP_BUILD = "1.34.0.073_20261102_123559";
inline constexpr const char* APP_ID = "harbeck.Q71.Zelmo";

// "v1.34.0（1.34.0.073_20261102_123559）"
inline std::string version_text() {
  return std::string("v") + APP_VERSION + "（" + APP_BUILD + "）";
}

}  // namespace zelmo
