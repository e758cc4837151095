/*
 * Turns the text of the settings file into typed fields and lists. read_ini fetches the bytes and
 * passes them to read_ini_text, which checks the encoding, parses the sections and looks up each
 * key in a table of member pointers; apply converts the value by the type of the field. normalise
 * must run after the last value is applied, and it also runs on the paths that return early.
 * Failures end up in the problem text and the log, with the defaults standing in for what was not
 * read.
 */
#include "config/settings.h"

#include <algorithm>
#include <functional>
#include <variant>

#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/ini_dialect.h"

namespace zelmo {
namespace {

using IntField = std::int64_t Settings::*;
using BoolField = bool Settings::*;
using TextField = std::string Settings::*;

// Ties a key to the member it fills; the type held by the variant decides how the value is parsed.
struct KeyDef {
  const char* key;
  std::variant<IntField, BoolField, TextField> field;
};

// A new setting needs an entry here, spelled in lower case, because keys from the file are lowered
// before the comparison. Keys not listed are ignored without a log line.
const KeyDef KEYS[] = {
    {"width", &Settings::width},
    {"height", &Settings::height},
    {"theme", &Settings::theme},
    {"bg", &Settings::bg},
    {"bar", &Settings::bar},
    {"timeout_sec", &Settings::timeout_sec},
    {"show_hidden", &Settings::show_hidden},
    {"start_folder", &Settings::start_folder},
    {"size_timeout_sec", &Settings::size_timeout_sec},
    {"auto_refresh_sec", &Settings::auto_refresh_sec},
    {"lock_mode", &Settings::lock_mode},
    {"second_launch", &Settings::second_launch},
    {"middle_click", &Settings::middle_click},
    {"lnk_folder", &Settings::lnk_folder},
    {"lock_max", &Settings::lock_max},
    {"lock_item", &Settings::lock_item},
    {"lock_ui", &Settings::lock_ui},
    {"editor", &Settings::editor},
    {"pilmo", &Settings::pilmo},
    {"recent_max", &Settings::recent_max},
    {"grep_exts", &Settings::grep_exts},
    {"grep_max", &Settings::grep_max},
    {"grep_max_mb", &Settings::grep_max_mb},
    {"grep_image_exts", &Settings::grep_image_exts},
    {"ocr_fix", &Settings::ocr_fix},
    {"ocr_timeout_sec", &Settings::ocr_timeout_sec},
    {"preview", &Settings::preview},
    {"preview_width", &Settings::preview_width},
    {"preview_max_mb", &Settings::preview_max_mb},
    {"bar_label", &Settings::bar_label},
    {"title_color", &Settings::title_color},
};

const KeyDef* find_key(std::string_view lowered) {
  for (const KeyDef& k : KEYS)
    if (lowered == k.key) return &k;
  return nullptr;
}

void apply(const AppContext& ctx, Settings& s, const KeyDef& def, const std::string& value) {
  if (auto f = std::get_if<TextField>(&def.field)) {
    s.*(*f) = value;
  } else if (auto f = std::get_if<BoolField>(&def.field)) {
    // A word that ini_bool does not know means false, not the default: "preview = maybe" turns off
    // a setting that starts as true.
    s.*(*f) = ini_bool(value);
  } else if (auto f = std::get_if<IntField>(&def.field)) {
    // Text that is no number leaves the field as it was, either at its default or at the value of
    // an earlier entry.
    if (auto n = parse_int(value)) {
      s.*(*f) = *n;
    } else {
      ctx.log(std::string("[ini] ") + def.key + " = '" + value + "' を読み飛ばしました");
    }
  }
}

std::int64_t within(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return std::clamp(v, lo, hi);
}

// Gives the matching word in lower case, so callers can compare settings exactly: "OFF" becomes
// "off", while "sometimes" becomes `otherwise`.
std::string one_of(const std::string& value, std::initializer_list<const char*> words,
                   const char* otherwise) {
  std::string lowered = to_lower(trim(value));
  for (const char* w : words)
    if (lowered == w) return lowered;
  return otherwise;
}

// The defaults pass through unchanged, which lets the failure paths call this too. Fields not
// named here, such as lock_max and ocr_timeout_sec, keep the value that was read.
void normalise(Settings& s) {
  s.lock_mode = one_of(s.lock_mode, {"auto", "manual", "off"}, "auto");
  s.lock_ui = one_of(s.lock_ui, {"auto", "show", "hide"}, "auto");
  s.lnk_folder = one_of(s.lnk_folder, {"ask", "app", "explorer"}, "ask");
  s.middle_click = one_of(s.middle_click, {"back"}, "front");
  s.second_launch = one_of(s.second_launch, {"window"}, "tab");
  s.timeout_sec = std::max<std::int64_t>(s.timeout_sec, 1);
  s.size_timeout_sec = std::max<std::int64_t>(s.size_timeout_sec, 1);
  s.recent_max = within(s.recent_max, 0, 200);
  // Zero and below collapse to 0, which stays distinct from the range 1 to 3600: -3 gives 0 and
  // 99999 gives 3600.
  s.auto_refresh_sec = s.auto_refresh_sec <= 0 ? 0 : within(s.auto_refresh_sec, 1, 3600);
  s.grep_max = within(s.grep_max, 100, 20000);
  s.grep_max_mb = std::max<std::int64_t>(s.grep_max_mb, 1);
  s.preview_max_mb = std::max<std::int64_t>(s.preview_max_mb, 1);
  s.preview_width = within(s.preview_width, 160, 1600);
}

}  // namespace

bool ini_bool(std::string_view value) {
  std::string v = to_lower(trim(value));
  return v == "1" || v == "true" || v == "yes" || v == "on" || v == "はい";
}

std::filesystem::path ini_path(const AppContext& ctx) { return ctx.data_file(INI_FILE_NAME); }

IniResult read_ini_text(const AppContext& ctx, std::string_view bytes, std::string_view file_name) {
  IniResult result;
  // The mark is removed first, so that the parser does not see it as part of the first line.
  std::string_view text = strip_bom(bytes);
  if (!is_valid_utf8(text)) {
    result.problem = std::string(file_name) + " は UTF-8 ではありません";
    ctx.log("[ini] 読めません: " + result.problem);
    normalise(result.settings);
    return result;
  }
  IniParse parse = parse_ini(text);
  // Here no entry is applied, not even one from a valid section further down.
  if (parse.missing_section_head) {
    result.problem = describe_ini_problems(parse, file_name);
    ctx.log("[ini] 読めません: " + result.problem);
    normalise(result.settings);
    return result;
  }
  Settings& s = result.settings;
  // Any key may stand in any of the three sections. This order, not the order in the file, decides
  // which value wins: [programs] overrides [behavior], which overrides [window].
  for (const char* name : {"window", "behavior", "programs"}) {
    const IniSection* sec = parse.section(name);
    if (!sec) continue;
    for (const IniEntry& e : sec->entries)
      if (const KeyDef* def = find_key(to_lower(e.key))) apply(ctx, s, *def, e.value);
  }
  if (const IniSection* sec = parse.section("favorites")) {
    for (const IniEntry& e : sec->entries)
      if (!e.value.empty()) result.favorites.push_back({e.key, expand(ctx, e.value)});
  }
  if (const IniSection* sec = parse.section("tools")) {
    for (const IniEntry& e : sec->entries)
      if (!e.value.empty()) s.tools.push_back({e.key, e.value});
  }
  if (const IniSection* sec = parse.section("shellmenu")) {
    for (const IniEntry& e : sec->entries)
      if (!e.value.empty()) s.shellmenu.push_back({e.key, e.value});
  }
  normalise(s);
  // Unlike the two early returns, bad lines cost only themselves: the other entries have been
  // applied by now.
  if (!parse.bad_lines.empty()) {
    result.problem = describe_ini_problems(parse, file_name);
    ctx.log("[ini] 読めません: " + result.problem);
  }
  return result;
}

IniResult read_ini(const AppContext& ctx) {
  const auto path = ini_path(ctx);
  std::optional<std::string> bytes;
  try {
    bytes = read_file(path);
  } catch (const FileError& e) {
    IniResult result;
    result.problem = e.what();
    ctx.log("[ini] 読めません: " + result.problem);
    normalise(result.settings);
    return result;
  }
  // No file is a normal state, so neither the log nor `problem` mentions it.
  if (!bytes) {
    IniResult result;
    normalise(result.settings);
    return result;
  }
  return read_ini_text(ctx, *bytes, path_to_utf8(path));
}

}  // namespace zelmo
