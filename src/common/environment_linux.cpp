// Environment access on Linux.
#include <cstdlib>

#include "common/environment.h"
#include "common/text.h"

extern char** environ;

namespace zelmo {

std::optional<std::string> env_value(std::string_view name) {
  std::string key(name);
  if (const char* v = std::getenv(key.c_str())) return std::string(v);
  // The fallback takes the first match in environment order: for "path" with both Path and PATH
  // set, the earlier entry wins.
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    if (iequals(entry.substr(0, eq), name)) return std::string(entry.substr(eq + 1));
  }
  return std::nullopt;
}

std::string profile_folder() {
  // An empty HOME counts as unknown, the same as an unset one.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return {};
}

}  // namespace zelmo
