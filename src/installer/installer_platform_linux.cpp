// The install's system side on a Linux desktop: desktop entries for
// shortcuts in the XDG folders (the desktop folder of user-dirs.dirs, the
// user's applications folder, the autostart folder), and "in use" read from
// the executables of the running processes.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/environment.h"
#include "common/file_io.h"
#include "common/paths.h"
#include "common/process.h"
#include "config/known_folder.h"
#include "installer/desktop_entry.h"
#include "installer/installer_names.h"
#include "installer/installer_platform.h"

namespace zelmo::installer {

namespace fs = std::filesystem;

std::string_view exe_name() { return "zelmo_app"; }
std::string_view shortcut_file_name() { return "ゼルモ.desktop"; }
std::string_view default_install_dir() { return "$HOME/.local/share/zelmo"; }

fs::path program_icon(const fs::path& exe) {
  return exe.parent_path() / RESOURCE_FOLDER / "zelmo.png";
}

fs::path user_temp_folder() {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) throw std::runtime_error("一時フォルダが見つかりません");
  const uid_t uid = ::getuid();
  const fs::path own = temp / ("zelmo_setup-" + std::to_string(uid));
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("一時フォルダを作れません: " + path_to_utf8(own));
  // A name another user made first (a link, a folder open to others) is
  // never used: what is unpacked there is about to be installed.
  struct stat st {};
  if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
      (st.st_mode & 077) != 0)
    throw std::runtime_error("一時フォルダがこのユーザー専用になっていません: " +
                             path_to_utf8(own));
  return own;
}

bool in_use(const fs::path& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool used = false;
  while (dirent* e = ::readdir(proc)) {
    const std::string_view pid = e->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    // The link leads to the running file even after it was replaced or
    // removed, so only the program file itself matches.
    struct stat exe {};
    const std::string link = "/proc/" + std::string(pid) + "/exe";
    if (::stat(link.c_str(), &exe) != 0) continue;
    if (exe.st_dev == target.st_dev && exe.st_ino == target.st_ino) {
      used = true;
      break;
    }
  }
  ::closedir(proc);
  return used;
}

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// default under the home folder.
std::string xdg_base(const char* variable, const char* fallback) {
  std::string v = env_value(variable).value_or("");
  if (!v.empty() && v[0] == '/') return v;
  const std::string home = profile_folder();
  if (home.empty()) return {};
  return home + "/" + fallback;
}

}  // namespace

std::string special_folder(std::string_view name) {
  if (name == "Desktop") {
    // Read afresh from user-dirs.dirs at every call (GLib keeps its first
    // answer for the life of the process).
    const KnownFolderProbe probe = probe_known_folder("Desktop");
    return choose_known_folder(probe, probe.system, PathStyle::posix);
  }
  if (name == "Programs") {
    const std::string base = xdg_base("XDG_DATA_HOME", ".local/share");
    return base.empty() ? base : base + "/applications";
  }
  if (name == "Startup") {
    const std::string base = xdg_base("XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : base + "/autostart";
  }
  return {};
}

bool make_shortcut(const fs::path& link, const fs::path& target, const fs::path& workdir,
                   const fs::path& icon) {
  try {
    std::error_code ec;
    fs::create_directories(link.parent_path(), ec);
    const std::string text =
        desktop_entry_text(APP_NAME, path_to_utf8(target), path_to_utf8(workdir),
                           path_to_utf8(icon.empty() ? target : icon));
    write_file_atomic(link, text);
    // Desktops start only launchers that may be executed.
    fs::permissions(link, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void refresh_menus(const fs::path& programs_folder) {
  const std::string tool = "update-desktop-database";
  const char* path = std::getenv("PATH");
  if (!path) return;
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) continue;
    const fs::path exe = fs::path(dir) / tool;
    if (::access(exe.c_str(), X_OK) != 0) continue;
    (void)run_and_wait({exe.string(), "-q", programs_folder.string()}, "", 30);
    return;
  }
}

}  // namespace zelmo::installer
