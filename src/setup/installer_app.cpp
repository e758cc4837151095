/*
 * Runs the installer from its arguments to an exit status. installer_main() picks a mode, fills an
 * InstallerPaths, unpacks the bundle when the executable carries one, then installs silently or
 * opens the window with a configuration record and two operations. Those operations hold their own
 * copies of the paths and settings, because they are called later, when the page asks. An
 * exception from the install code becomes a JSON record for the window, or text on the error
 * stream and status 1 for the silent run. The unpack folder holds the payload, so it is removed
 * last.
 */
#include "setup/installer_app.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "common/file_io.h"
#include "common/text.h"
#include "installer/bundle.h"
#include "installer/installer_names.h"
#include "installer/installer_platform.h"
#include "installer/pending.h"
#include "setup/installer_window.h"

namespace zelmo::setup {

namespace fs = std::filesystem;
using installer::InstallerSettings;

InstallerMode parse_installer_mode(const std::vector<std::string>& args) {
  bool silent = false;
  for (const std::string& a : args) {
    const std::string v = ascii_lower(a);
    // Returning here lets version win over a silent flag already seen: "/s" then "--Version" still
    // gives version. The silent flag is only remembered, as a later argument may yet override it.
    if (v == "--version" || v == "-v") return InstallerMode::version;
    if (v == "--silent" || v == "/s") silent = true;
  }
  return silent ? InstallerMode::silent : InstallerMode::window;
}

std::string version_line() {
  return std::string(installer::APP_NAME) + " インストーラ v" +
         std::string(installer::INSTALLER_VERSION);
}

fs::path InstallerPaths::settings_file() const {
  // The settings follow the executable's name: zelmo_setup.exe reads zelmo_setup.ini beside it, so
  // a renamed installer reads a different file.
  return installer_folder / path_from_utf8(installer_name + ".ini");
}

fs::path InstallerPaths::payload() const {
  const fs::path p = bundle / installer::PAYLOAD_FOLDER;
  std::error_code ec;
  // With an empty bundle, p would be a relative path looked up in the current directory, hence the
  // first test. The error_code overload makes an absent folder a plain false instead of an
  // exception.
  return !bundle.empty() && fs::is_directory(p, ec) ? p : fs::path();
}

// An absent file, a FileError and bytes that are not UTF-8 all give an empty text, so a damaged
// version file does not stop the window from opening.
std::string read_app_version(const fs::path& bundle) {
  try {
    std::optional<std::string> text = read_file(bundle / installer::VERSION_FILE);
    if (!text) return {};
    const std::string_view t = strip_bom(*text);
    return is_valid_utf8(t) ? trim(t) : std::string();
  } catch (const FileError&) {
    return {};
  }
}

json window_config(const InstallerPaths& paths, const InstallerSettings& settings) {
  const std::string target = installer::prepare_target(settings.install_dir);
  std::error_code ec;
  // Installed means that the program's executable is a regular file in the prepared target. An
  // empty target is ruled out first, or the test would look in the current directory.
  const bool installed =
      !target.empty() &&
      fs::is_regular_file(path_from_utf8(target) / path_from_utf8(installer::exe_name()), ec);
  // The option keys must match those window_install() reads back. Only autostart takes its default
  // from the settings; the other two start ticked.
  return {
      {"app", installer::APP_NAME},
      {"version", read_app_version(paths.bundle)},
      {"installer_version", installer::INSTALLER_VERSION},
      {"lead",
       "エクスプローラーを使わずに、フォルダの中を見る・開く・コピー/移動/名前変更/"
       "削除するゼルモです。管理者権限は要りません。"},
      {"install_dir", target},
      {"state", installed ? "すでに入っています。［インストール］で新しい版に入れ替えます。設定"
                            "（zelmo_app.ini）は上書きしません。"
                          : "まだ入っていません。設定（zelmo_app.ini）は、入れ直しても残ります。"},
      {"options",
       json::array(
           {{{"key", "desktop"},
             {"label", "デスクトップにショートカットを作る"},
             {"default", true}},
            {{"key", "startmenu"}, {"label", "スタートメニューに登録する"}, {"default", true}},
            {{"key", "autostart"},
             {"label", "Windows 起動時に自動で起動する"},
             {"sub", "パソコンを起動したら開く場合"},
             {"default", settings.autostart}}})},
      {"uninstall", true},
  };
}

namespace {

// Reads one option leniently. A missing key, null, array or object gives the fallback; a number is
// true unless 0, and a string is true unless empty, so even "no" counts as true.
bool choice(const json& opts, const char* key, bool fallback) {
  if (!opts.is_object() || !opts.contains(key)) return fallback;
  const json& v = opts[key];
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get<std::string>().empty();
  return fallback;
}

// Holds `ui` by reference, so the result must not outlive it. Reports that are blank after
// trimming are dropped here, while the silent run prints them as they come.
installer::Say window_say(InstallerUi& ui) {
  return [&ui](const std::string& text) {
    const std::string t = trim(text);
    if (!t.empty()) ui.log(t);
  };
}

}  // namespace

InstallOperation window_install(const InstallerPaths& paths, const InstallerSettings& settings,
                                installer::InstallSystem sys) {
  return [paths, settings, sys](const std::string& target, const json& opts, InstallerUi& ui) {
    // The choices go into a fresh copy, so a second install from the same window starts again from
    // the settings as loaded.
    InstallerSettings o = settings;
    o.desktop_shortcut = choice(opts, "desktop", true);
    o.startmenu_shortcut = choice(opts, "startmenu", true);
    o.autostart = choice(opts, "autostart", false);
    ui.progress(10);
    installer::InstallResult r;
    try {
      r = installer::do_install(paths.payload(), target, o, window_say(ui), sys);
    } catch (const std::exception& e) {
      // Caught here, the failure reaches the page with its own text; InstallerApi::run() would put
      // a prefix before it. The bar stays at 10.
      return json{{"ok", false}, {"message", e.what()}};
    }
    ui.progress(100);
    std::string message = "完了しました。デスクトップまたはスタートメニューの「" +
                          std::string(installer::APP_NAME) + "」からも起動できます";
    if (!r.merged.empty()) {
      std::string keys;
      for (const std::string& k : r.merged) {
        // Cuts the section off at the first dot: "window.theme" is shown as "theme". A name
        // without a dot is shown whole.
        const size_t dot = k.find('.');
        keys += (keys.empty() ? "" : "、") + (dot == std::string::npos ? k : k.substr(dot + 1));
      }
      message += "\n設定ファイル（zelmo_app.ini）に新しい設定項目を " +
                 std::to_string(r.merged.size()) + " 個書き足しました：" + keys;
    }
    return json{{"ok", true}, {"exe", path_to_utf8(r.exe)}, {"message", message}};
  };
}

UninstallOperation window_uninstall(const InstallerPaths& paths, installer::InstallSystem sys) {
  return [paths, sys](const std::string& target, InstallerUi& ui) {
    ui.progress(30);
    try {
      installer::do_uninstall(paths.payload(), target, window_say(ui), sys);
    } catch (const std::exception& e) {
      return json{{"ok", false}, {"message", e.what()}};
    }
    ui.progress(100);
    return json{{"ok", true}, {"message", "削除しました"}};
  };
}

int run_silent(const InstallerPaths& paths, std::ostream& out, std::ostream& err,
               installer::InstallSystem sys) {
  const InstallerSettings settings = installer::load_installer_settings(paths.settings_file());
  try {
    installer::do_install(
        paths.payload(), settings.install_dir, settings,
        [&out](const std::string& text) { out << text << std::endl; }, sys);
  } catch (const std::exception& e) {
    err << e.what() << std::endl;
    return 1;
  }
  return 0;
}

std::optional<fs::path> find_html(const InstallerPaths& paths) {
  const fs::path name = path_from_utf8(installer::HTML_NAME);
  for (const fs::path& folder :
       {paths.installer_folder, paths.installer_folder / installer::RESOURCE_FOLDER,
        paths.bundle}) {
    if (folder.empty()) continue;
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) return folder / name;
  }
  return std::nullopt;
}

int installer_main(const fs::path& exe, const std::vector<std::string>& args) {
  const InstallerMode mode = parse_installer_mode(args);
  // Answered before any path work, so asking for the version unpacks nothing.
  if (mode == InstallerMode::version) {
    std::cout << version_line() << std::endl;
    return 0;
  }

  InstallerPaths paths;
  paths.installer_folder = exe.parent_path();
  paths.installer_name = path_to_utf8(exe.stem());
  // An executable that carries no bundle uses its own folder as one. `unpack` then stays empty,
  // and that is what keeps the cleanup below from deleting the installer's folder.
  paths.bundle = paths.installer_folder;
  try {
    if (installer::find_bundle(exe)) {
      // Stored before unpacking starts, so that the handler below can remove a half-filled folder
      // if unpack_bundle() throws.
      paths.unpack = installer::make_unpack_folder();
      paths.bundle = paths.unpack;
      installer::unpack_bundle(exe, paths.unpack);
    }
  } catch (const std::exception& e) {
    const std::string text = std::string("インストーラの中身を取り出せませんでした。\n") + e.what();
    if (mode == InstallerMode::silent)
      std::cerr << text << std::endl;
    else
      message_box(text, std::string(installer::APP_NAME) + " セットアップ");
    if (!paths.unpack.empty()) {
      std::error_code ec;
      fs::remove_all(paths.unpack, ec);
    }
    return 1;
  }

  int rc = 0;
  if (mode == InstallerMode::silent) {
    rc = run_silent(paths, std::cout, std::cerr);
  } else {
    installer::sweep_temp(paths.unpack);
    const InstallerSettings settings = installer::load_installer_settings(paths.settings_file());
    rc = run_installer_window(paths, window_config(paths, settings),
                              window_install(paths, settings), window_uninstall(paths));
  }

  if (!paths.unpack.empty()) {
    // What cannot go now is named in the pending list; a later run removes it.
    std::error_code ec;
    fs::remove_all(paths.unpack, ec);
  }
  return rc;
}

}  // namespace zelmo::setup
