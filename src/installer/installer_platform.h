// What the install needs of the system it runs on: the program's file name,
// the default target folder, whether the installed program is running, the
// desktop's folders for shortcuts and the shortcuts themselves. On Linux the
// shortcuts are desktop entries in the XDG folders and "running" is read from
// /proc; on Windows they are shell links made through WScript.Shell and the
// test is a rename. Blocking; any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelmo::installer {

// "zelmo_app" on Linux, "zelmo_app.exe" on Windows.
std::string_view exe_name();
// "ゼルモ.desktop" on Linux, "ゼルモ.lnk" on Windows.
std::string_view shortcut_file_name();
// The target folder when the settings name none, with its variables still
// written as variables: "$HOME/.local/share/zelmo", "%PUBLIC%\tools\ゼルモ".
std::string_view default_install_dir();

// The user's own temporary folder, where the installer unpacks what it
// carries and keeps its pending list, and where no other user can put or
// change a file: on Windows the user's TEMP; on Linux, whose temporary folder
// is shared, a folder of this user's in it, made private and checked. Throws
// std::runtime_error when there is no such folder.
std::filesystem::path user_temp_folder();

// Whether the program file `path` is in use: on Linux a process runs it; on
// Windows it cannot be renamed to "<name>.chk" and back. A missing file is
// not in use.
bool in_use(const std::filesystem::path& path);

// The current location of "Desktop", "Programs" (the start menu's programs, on
// Linux the user's applications folder) or "Startup" (on Linux the user's
// autostart folder); "" for any other name or when it cannot be found.
std::string special_folder(std::string_view name);

// The icon a shortcut to the installed program `exe` shows: on Linux the PNG
// in its resource folder, on Windows the executable itself.
std::filesystem::path program_icon(const std::filesystem::path& exe);

// Makes the shortcut file `link` that starts `target` in `workdir` with the
// icon `icon` (the target itself when empty). Answers whether it was made.
bool make_shortcut(const std::filesystem::path& link, const std::filesystem::path& target,
                   const std::filesystem::path& workdir, const std::filesystem::path& icon);

// Tells the desktop that its menu entries changed, where it has a tool for
// that. Best effort.
void refresh_menus(const std::filesystem::path& programs_folder);

}  // namespace zelmo::installer
