// The user's own folders the sidebar offers above the favourites: home,
// desktop, documents, downloads and pictures, where the system says they are.
// Blocking system queries; any thread.
#pragma once

#include <string>
#include <vector>

namespace zelmo {

struct UserPlace {
  std::string kind;  // "home", "desktop", "documents", "downloads" or "pictures"
  std::string name;  // the label the page shows
  std::string path;
};

// Those that exist as folders, in that order; a folder the system sets to the
// home folder itself (the desktop's way of switching one off) is left out.
std::vector<UserPlace> user_places();

// Platform part: the system's answer for each kind, empty when it has none.
std::string user_place_path(const std::string& kind);

}  // namespace zelmo
