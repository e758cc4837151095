// The XDG user folders as GLib reads them from user-dirs.dirs.
#include <glib.h>

#include <string>

#include "files/places.h"

namespace zelmo {

// GLib keeps ownership of the strings it returns here, so they are copied into the result and not
// freed.
std::string user_place_path(const std::string& kind) {
  const char* p = nullptr;
  if (kind == "home")
    p = g_get_home_dir();
  else if (kind == "desktop")
    p = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  else if (kind == "documents")
    p = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  else if (kind == "downloads")
    p = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  else if (kind == "pictures")
    p = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  // Null means an unknown kind or a folder that is not configured; a std::string must not be built
  // from null.
  return p ? p : "";
}

}  // namespace zelmo
