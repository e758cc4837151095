// The install's Windows side: the shell's special folders and shortcuts
// through WScript.Shell (with the environment's folders and PowerShell when
// the automation fails), and "in use" as a rename that the system refuses
// while the program runs.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "common/automation_win.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/process.h"
#include "common/text.h"
#include "common/wide_text.h"
#include "installer/installer_names.h"
#include "installer/installer_platform.h"

namespace zelmo::installer {

namespace fs = std::filesystem;
using namespace automation;

std::string_view exe_name() { return "zelmo_app.exe"; }
std::string_view shortcut_file_name() { return "ゼルモ.lnk"; }
std::string_view default_install_dir() { return "%PUBLIC%\\tools\\ゼルモ"; }

fs::path program_icon(const fs::path& exe) { return exe; }

fs::path user_temp_folder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) throw std::runtime_error("一時フォルダが見つかりません");
  return temp;
}

bool in_use(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  fs::path probe = path;
  probe += L".chk";
  // A running program's file cannot be renamed; any other file can.
  if (!MoveFileW(path.c_str(), probe.c_str())) return true;
  if (!MoveFileW(probe.c_str(), path.c_str())) return true;
  return false;
}

namespace {

std::string folder_from_environment(std::string_view name) {
  if (name == "Desktop") {
    const std::string profile = env_value("USERPROFILE").value_or("");
    return profile.empty() ? profile : profile + "\\Desktop";
  }
  const std::string appdata = env_value("APPDATA").value_or("");
  if (appdata.empty()) return {};
  if (name == "Programs") return appdata + "\\Microsoft\\Windows\\Start Menu\\Programs";
  if (name == "Startup") return appdata + "\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
  return {};
}

// A path inside a PowerShell single-quoted string.
std::string ps_quoted(const std::string& s) { return "'" + replace_all(s, "'", "''") + "'"; }

}  // namespace

std::string special_folder(std::string_view name) {
  if (name != "Desktop" && name != "Programs" && name != "Startup") return {};
  // WScript.Shell follows a folder that OneDrive or an administrator moved.
  try {
    const ComApartment apartment;
    const Dispatch shell = create_object(L"WScript.Shell");
    const Dispatch folders = get_object(shell.get(), L"SpecialFolders");
    const TextArg which{std::string(name)};
    Variant result;
    invoke(folders.get(), L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {which.get()},
           result.get());
    if (result.value().vt == VT_BSTR) {
      const std::string found = bstr_text(result.value().bstrVal);
      if (!found.empty()) return found;
    }
  } catch (const ComFailure&) {
    // The environment's folders below.
  }
  return folder_from_environment(name);
}

bool make_shortcut(const fs::path& link, const fs::path& target, const fs::path& workdir,
                   const fs::path& icon) {
  const std::string lnk = path_to_utf8(link);
  const std::string exe = path_to_utf8(target);
  const std::string dir = path_to_utf8(workdir);
  try {
    const ComApartment apartment;
    const Dispatch shell = create_object(L"WScript.Shell");
    const TextArg where(lnk);
    const Dispatch shortcut = get_object(shell.get(), L"CreateShortcut", {where.get()});
    put_text(shortcut.get(), L"TargetPath", exe);
    put_text(shortcut.get(), L"Arguments", "");
    put_text(shortcut.get(), L"WorkingDirectory", dir);
    put_text(shortcut.get(), L"IconLocation", path_to_utf8(icon.empty() ? target : icon));
    put_text(shortcut.get(), L"Description", std::string(APP_NAME));
    call(shortcut.get(), L"Save");
    // A shell that answers the save without writing the file has not made it.
    std::error_code ec;
    if (fs::is_regular_file(link, ec)) return true;
  } catch (const ComFailure&) {
    // PowerShell makes the same shortcut through the same object.
  }
  const std::string script = "$s=(New-Object -ComObject WScript.Shell).CreateShortcut(" +
                             ps_quoted(lnk) + ");$s.TargetPath=" + ps_quoted(exe) +
                             ";$s.Arguments='';$s.WorkingDirectory=" + ps_quoted(dir) +
                             ";$s.Save()";
  const std::optional<int> code =
      run_and_wait({"powershell.exe", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                    "-WindowStyle", "Hidden", "-Command", script},
                   "", 60, true);
  std::error_code ec;
  return code && *code == 0 && fs::is_regular_file(link, ec);
}

void refresh_menus(const fs::path&) {
  // Explorer watches the start menu's folders itself.
}

}  // namespace zelmo::installer
