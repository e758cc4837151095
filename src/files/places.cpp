/*
 * Asks user_place_path for each kind in a fixed order and keeps the answers that can be shown as
 * folders. The home path is fetched first because the other kinds are compared with it.
 */
#include "files/places.h"

#include <filesystem>
#include <system_error>

#include "common/file_io.h"

namespace zelmo {

std::vector<UserPlace> user_places() {
  static const std::pair<const char*, const char*> kinds[] = {{"home", "ホーム"},
                                                              {"desktop", "デスクトップ"},
                                                              {"documents", "ドキュメント"},
                                                              {"downloads", "ダウンロード"},
                                                              {"pictures", "ピクチャ"}};
  std::vector<UserPlace> out;
  const std::string home = user_place_path("home");
  for (const auto& [kind, name] : kinds) {
    const std::string path = user_place_path(kind);
    // Home is exempt, as it would equal itself; the std::string makes this a comparison of text,
    // not of pointers.
    if (path.empty() || (kind != std::string("home") && path == home)) continue;
    std::error_code ec;
    if (!std::filesystem::is_directory(path_from_utf8(path), ec)) continue;
    out.push_back({kind, name, path});
  }
  return out;
}

}  // namespace zelmo
