// Install and uninstall of the program folder: the payload copied into the
// target with the user's settings and data kept, new settings keys merged,
// files that another process holds set aside and replaced, stale pages
// removed and shortcuts made; and the reverse, which keeps the user's files.
// Every step reports through `say`, one text per call. Blocking file I/O on
// the caller's thread; one operation at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "installer/installer_settings.h"

namespace zelmo::installer {

using Say = std::function<void(const std::string& text)>;

// A failure that ends an install or uninstall; what() is the user's message.
class InstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system calls of an install. The defaults are the real ones; tests
// replace the ones whose real behaviour exists only on Windows (a file that
// another process holds).
struct InstallSystem {
  std::function<bool(const std::filesystem::path&)> in_use;
  std::function<std::string(std::string_view)> special_folder;
  std::function<bool(const std::filesystem::path& link, const std::filesystem::path& target,
                     const std::filesystem::path& workdir, const std::filesystem::path& icon)>
      make_shortcut;
  std::function<void(const std::filesystem::path& src, const std::filesystem::path& target)>
      copy_replacing;
  std::function<std::string()> stamp;  // local date and time, YYYYmmdd_HHMMSS
  InstallSystem();
};

struct InstallResult {
  std::filesystem::path exe;        // the installed program
  std::vector<std::string> merged;  // "section.key" added to the user's settings
};

// Installs the payload folder (empty or missing: nothing to install) into the
// target `dst` as typed. Throws InstallError with the user's message.
InstallResult do_install(const std::filesystem::path& payload, std::string_view dst,
                         const InstallerSettings& opts, const Say& say,
                         const InstallSystem& sys = {});

// Removes what the payload put into `dst`, the shortcuts and the set-aside
// files, keeping everything else. Throws InstallError.
void do_uninstall(const std::filesystem::path& payload, std::string_view dst, const Say& say,
                  const InstallSystem& sys = {});

// Deletes the set-aside files anywhere in the target tree; reports when it
// deleted or failed to delete any. Answers the number deleted.
int sweep_old(const std::filesystem::path& dst, const Say& say);

// Renames `target` to "<name>.old_<stamp>"; answers the new path, or nothing
// when the rename fails.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& target,
                                               const std::string& stamp);

// The local date and time now as YYYYmmdd_HHMMSS.
std::string local_stamp();

// Whether a file name is a set-aside name, or a stale page's.
bool is_set_aside_name(std::string_view name);
bool is_stale_page_name(std::string_view name);

}  // namespace zelmo::installer
