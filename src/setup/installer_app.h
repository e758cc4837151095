// The installer program: its command line, the folders it works from (its
// own folder, the bundle it unpacked, the payload), the configuration record
// and operations it hands to its window, and the silent install. The main
// thread runs installer_main(); the window's operations run on bridge threads.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/json.h"
#include "installer/install.h"
#include "installer/installer_settings.h"
#include "setup/installer_bridge.h"

namespace zelmo::setup {

enum class InstallerMode { window, silent, version };

// "--version"/"-v" wins over "--silent"/"/s"; compared in lower case, in any
// position; anything else opens the window.
InstallerMode parse_installer_mode(const std::vector<std::string>& args);

// "ゼルモ インストーラ v1.2.0"
std::string version_line();

struct InstallerPaths {
  std::filesystem::path installer_folder;  // where the installer's executable is
  std::string installer_name;              // its file name without extension
  std::filesystem::path bundle;            // what it carries: page, version, payload
  std::filesystem::path unpack;            // the bundle when unpacked; empty otherwise
  std::filesystem::path settings_file() const;
  std::filesystem::path payload() const;  // empty when the bundle has none
};

// The version text the window shows: app_version.txt of the bundle, trimmed.
std::string read_app_version(const std::filesystem::path& bundle);

// The record the window's page fills itself from.
json window_config(const InstallerPaths& paths, const installer::InstallerSettings& settings);

// The window's install and uninstall operations over the payload.
InstallOperation window_install(const InstallerPaths& paths,
                                const installer::InstallerSettings& settings,
                                installer::InstallSystem sys = {});
UninstallOperation window_uninstall(const InstallerPaths& paths, installer::InstallSystem sys = {});

// The silent install: every report a line on `out`, a failure's text on
// `err`. Answers the exit status (0 for success).
int run_silent(const InstallerPaths& paths, std::ostream& out, std::ostream& err,
               installer::InstallSystem sys = {});

// The window's page: beside the installer, in its "_internal", in the bundle.
std::optional<std::filesystem::path> find_html(const InstallerPaths& paths);

// The whole program for the executable at `exe` with arguments `args`.
int installer_main(const std::filesystem::path& exe, const std::vector<std::string>& args);

}  // namespace zelmo::setup
