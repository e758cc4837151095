#include "feedback/feedback_config.h"

#include <map>
#include <variant>
#include <vector>

#include "common/cp932.h"
#include "common/file_io.h"
#include "common/text.h"

namespace zelmo::feedback {
namespace {

namespace fs = std::filesystem;

// Settings files are written by hand in Japanese offices: sections and keys
// appear in Japanese or English, so each setting answers to several names.
constexpr const char* SECTIONS[] = {"settings", "設定",     "Settings",
                                    "SETTINGS", "feedback", "問合せ"};

struct Key {
  const char* name;
  std::vector<const char*> aliases;
  std::string Settings::*field;
};

const std::vector<Key>& keys() {
  static const std::vector<Key> KEYS = {
      {"app_name", {"アプリ名"}, &Settings::app_name},
      {"app_version", {"バージョン", "版"}, &Settings::app_version},
      {"mail_method", {"メールの送り方", "送り方"}, &Settings::mail_method},
      {"mail_to", {"宛先", "メール宛先"}, &Settings::mail_to},
      {"mail_cc", {"CC", "写し"}, &Settings::mail_cc},
      {"mail_from", {"差出人"}, &Settings::mail_from},
      {"mail_subject", {"件名"}, &Settings::mail_subject},
      {"smtp_server", {"SMTPサーバ", "サーバ"}, &Settings::smtp_server},
      {"smtp_port", {"SMTPポート", "ポート"}, &Settings::smtp_port},
      {"smtp_security", {"SMTP暗号化", "暗号化"}, &Settings::smtp_security},
      {"smtp_user", {"SMTPユーザー"}, &Settings::smtp_user},
      {"smtp_password", {"SMTPパスワード"}, &Settings::smtp_password},
      {"teams_url", {"TeamsのURL", "Webhook", "WebhookURL"}, &Settings::teams_url},
      {"teams_format", {"Teamsの形"}, &Settings::teams_format},
      {"send_mail", {"メールに送る"}, &Settings::send_mail},
      {"send_teams", {"Teamsに送る"}, &Settings::send_teams},
      {"save_dir", {"控えの置き場所", "控え"}, &Settings::save_dir},
      {"proxy", {"プロキシ"}, &Settings::proxy},
  };
  return KEYS;
}

using Section = std::map<std::string, std::string>;
using Ini = std::map<std::string, Section>;

// A refused file. The message names the fault and the line, never the line's
// text: a line may hold a password.
struct IniFault {
  std::string message;
};

IniFault fault(const char* kind, std::size_t line) {
  return {std::string(kind) + "（" + std::to_string(line) + " 行目）"};
}

// The INI form: [section], key = value or key : value, # and ; comments.
// A "%" is an ordinary character, so web addresses and passwords holding one
// arrive as written. A value before any section, a section written twice or
// a key written twice in one section is refused rather than guessed at.
std::variant<Ini, IniFault> parse_ini(std::string_view text) {
  Ini ini;
  Section* current = nullptr;
  std::size_t number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fault("セクション名の括弧が閉じていません", number);
      std::string name = line.substr(1, line.size() - 2);
      if (ini.count(name)) return fault("同じセクションが二度あります", number);
      current = &ini[name];
      continue;
    }
    if (current == nullptr) return fault("最初のセクションより前に値があります", number);
    std::size_t split = line.find_first_of("=:");
    if (split == std::string::npos) return fault("「=」も「:」もない行があります", number);
    std::string key = trim(std::string_view(line).substr(0, split));
    if (key.empty()) return fault("キーのない行があります", number);
    if (current->count(key)) return fault("同じキーが二度あります", number);
    (*current)[key] = std::string(std::string_view(line).substr(split + 1));
  }
  return ini;
}

std::string strip_chars(std::string s, char c) {
  std::size_t a = s.find_first_not_of(c);
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(c);
  return s.substr(a, b - a + 1);
}

// Values are often pasted with their quotes; those never belong to the value.
std::string clean_value(std::string_view raw) {
  return strip_chars(strip_chars(trim(raw), '"'), '\'');
}

std::optional<std::string> find_value(const Ini& ini, const Key& key) {
  for (const char* section_name : SECTIONS) {
    auto section = ini.find(section_name);
    if (section == ini.end()) continue;
    auto it = section->second.find(key.name);
    if (it != section->second.end()) return clean_value(it->second);
    for (const char* alias : key.aliases) {
      it = section->second.find(alias);
      if (it != section->second.end()) return clean_value(it->second);
    }
  }
  return std::nullopt;
}

}  // namespace

fs::path config_path(const AppContext& context) {
  if (auto found = context.shipped("feedback.ini")) return *found;
  return context.here() / "feedback.ini";
}

std::optional<std::string> _read_text(const fs::path& path) {
  std::optional<std::string> bytes;
  try {
    bytes = read_file(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  if (auto text = utf8_strict(strip_bom(*bytes))) return std::string(strip_bom(*text));
  return decode_cp932_strict(*bytes);
}

Settings _load_config(const fs::path& path) {
  Settings s;
  s.path = path;
  std::string shown = path_to_utf8(path);
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  if (!exists && !ec) {
    s.state = "見つかりません（既定値で動作）: " + shown;
    return s;
  }
  // A folder that cannot be looked into hides whether the file is there; the
  // user is better told it could not be read than that it is missing.
  std::optional<std::string> text = ec ? std::nullopt : _read_text(path);
  if (!text) {
    s.state = "読めませんでした: " + shown;
    return s;
  }
  auto parsed = parse_ini(*text);
  if (auto* f = std::get_if<IniFault>(&parsed)) {
    s.state = "読み込みに失敗しました（既定値で動作）: " + f->message;
    return s;
  }
  const Ini& ini = std::get<Ini>(parsed);
  for (const Key& key : keys()) {
    if (auto value = find_value(ini, key)) s.*key.field = *value;
  }
  s.state = "読み込みました: " + shown;
  return s;
}

bool _as_bool(std::string_view value, bool fallback) {
  std::string v = to_lower(trim(value));
  for (const char* yes : {"はい", "する", "yes", "y", "true", "on", "1"}) {
    if (v == yes) return true;
  }
  for (const char* no : {"いいえ", "しない", "no", "n", "false", "off", "0"}) {
    if (v == no) return false;
  }
  return fallback;
}

std::string _mail_method(std::string_view setting) {
  std::string v = to_lower(trim(setting));
  for (const char* w : {"smtp", "直接", "直接送信", "送信"}) {
    if (v == w) return "smtp";
  }
  for (const char* w : {"eml", "ファイル", "下書きファイル"}) {
    if (v == w) return "eml";
  }
  return "draft";
}

std::string _host_of(std::string_view url_in) {
  std::string url = trim(url_in);
  std::string lower = ascii_lower(url);
  std::size_t skip = 0;
  if (starts_with(lower, "http://")) {
    skip = 7;
  } else if (starts_with(lower, "https://")) {
    skip = 8;
  } else {
    return {};
  }
  std::string rest = url.substr(skip);
  // A query or fragment can carry the flow's signature; a user part can carry
  // a password. Neither is part of the host the form may show.
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  std::size_t at = rest.rfind('@');
  if (at != std::string::npos) rest = rest.substr(at + 1);
  return rest;
}

}  // namespace zelmo::feedback
