// The feedback component's settings: where feedback.ini is, how its text is
// decoded, its INI form, the section and alias search and the state text the
// form shows. Loading reads the file afresh; the functions keep no state and
// are safe from any thread (file reads only).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/app_context.h"

namespace zelmo::feedback {

// The eighteen settings, the file in use and what became of reading it.
// smtp_password is kept for the SMTP login only and is never copied into
// anything the component answers, composes, saves or logs.
struct Settings {
  std::string app_name;
  std::string app_version;
  std::string mail_method = "下書き";
  std::string mail_to;
  std::string mail_cc;
  std::string mail_from;
  std::string mail_subject = "[{種別}] {アプリ}{版} {標題}";
  std::string smtp_server;
  std::string smtp_port = "25";
  std::string smtp_security = "なし";
  std::string smtp_user;
  std::string smtp_password;
  std::string teams_url;
  std::string teams_format = "自動";
  std::string send_mail = "はい";
  std::string send_teams = "はい";
  std::string save_dir;
  std::string proxy;

  std::filesystem::path path;
  std::string state;
};

// feedback.ini beside the executable, else the shipped one in the resource
// folder, else where the user's copy belongs (the program folder).
std::filesystem::path config_path(const AppContext& context);

// The file's text: UTF-8 (a byte-order mark dropped), else strict CP932;
// nothing when the file is missing, cannot be opened or decodes as neither.
std::optional<std::string> _read_text(const std::filesystem::path& path);

// The settings of the file at `path`; never throws: a missing, unreadable or
// malformed file leaves the defaults and says so in `state`.
Settings _load_config(const std::filesystem::path& path);

// Yes/no text: the yes and no words in Japanese and English, anything else
// gives `fallback`.
bool _as_bool(std::string_view value, bool fallback);

// How mail goes out: "smtp", "eml" or "draft".
std::string _mail_method(std::string_view setting);

// The host part of a web address, without any user name or password and
// without what follows the host; empty for anything but http(s) addresses.
std::string _host_of(std::string_view url);

}  // namespace zelmo::feedback
