// Known folders on a Linux desktop: the XDG user directories. The standard
// location under the home folder plays the system's answer; the entry of
// user-dirs.dirs is the user's registered location, which wins when it exists
// and differs (for example a Documents folder moved into a synced folder).
#include <string>

#include "common/environment.h"
#include "common/file_io.h"
#include "common/lines.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/known_folder.h"

namespace zelmo {
namespace {

const char* xdg_key(std::string_view name) {
  if (name == "Desktop") return "XDG_DESKTOP_DIR";
  if (name == "Documents") return "XDG_DOCUMENTS_DIR";
  if (name == "Downloads") return "XDG_DOWNLOAD_DIR";
  return nullptr;
}

// The value of one line of user-dirs.dirs: KEY="$HOME/dir" or KEY="/abs/dir",
// with backslash escapes inside the quotes.
std::string dirs_value(std::string_view raw, const std::string& home) {
  std::string v = trim(raw);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  std::string unescaped;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) ++i;
    unescaped.push_back(v[i]);
  }
  if (starts_with(unescaped, "$HOME")) {
    if (home.empty()) return {};
    return home + unescaped.substr(5);
  }
  if (!starts_with(unescaped, "/")) return {};
  return unescaped;
}

}  // namespace

KnownFolderProbe probe_known_folder(std::string_view name) {
  KnownFolderProbe probe;
  const std::string home = profile_folder();
  const char* key = xdg_key(name);
  if (!key) {
    probe.system_error = "知らないフォルダ名です";
    return probe;
  }
  if (home.empty()) {
    probe.system_error = "HOME が設定されていません";
  } else {
    probe.system = home + "/" + std::string(name);
  }

  std::string config = env_value("XDG_CONFIG_HOME").value_or("");
  if (config.empty() || config[0] != '/') {
    if (home.empty()) return probe;
    config = home + "/.config";
  }
  std::optional<std::string> bytes;
  try {
    bytes = read_file(path_from_utf8(config + "/user-dirs.dirs"));
  } catch (const FileError&) {
    return probe;  // an unreadable file is like none, without a log line
  }
  if (!bytes) return probe;
  for (const std::string& line : split_lines(*bytes)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos || trim(t.substr(0, eq)) != key) continue;
    probe.registered = dirs_value(t.substr(eq + 1), home);
  }
  return probe;
}

}  // namespace zelmo
