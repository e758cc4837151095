#include "app/theme.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "app/menu_top.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/ini_dialect.h"
#include "config/ini_writers.h"
#include "config/settings.h"

namespace zelmo {
namespace {

constexpr const char* SECTION = "window";
constexpr const char* HISTORY_KEY = "theme_history";
constexpr const char* ENTRY_SEPARATOR = " | ";

bool is_theme_name(std::string_view name) {
  return std::find(THEME_NAMES.begin(), THEME_NAMES.end(), name) != THEME_NAMES.end();
}

// The [window] section as the file holds it now; nothing when there is none
// or the file cannot be read, which leaves every key at its default. The
// settings reader has already said in the log what is wrong with the file.
std::optional<IniSection> window_section(const AppContext& ctx) {
  std::optional<std::string> bytes;
  try {
    bytes = read_file(ini_path(ctx));
  } catch (const FileError&) {
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  const std::string_view text = strip_bom(*bytes);
  if (!is_valid_utf8(text)) return std::nullopt;
  IniParse parse = parse_ini(text);
  if (parse.missing_section_head) return std::nullopt;
  const IniSection* section = parse.section(SECTION);
  if (!section) return std::nullopt;
  return *section;
}

// Keys are matched ignoring case; of two spellings the later line counts.
std::string value_of(const std::optional<IniSection>& section, std::string_view key) {
  std::string out;
  if (!section) return out;
  for (const IniEntry& e : section->entries)
    if (iequals(e.key, key)) out = e.value;
  return out;
}

std::vector<std::string> split(std::string_view text, char at) {
  std::vector<std::string> out;
  for (;;) {
    const size_t cut = text.find(at);
    out.emplace_back(text.substr(0, cut));
    if (cut == std::string_view::npos) return out;
    text.remove_prefix(cut + 1);
  }
}

struct TitleState {
  std::mutex mu;
  std::string colour;
};

// Never destroyed: bridge threads may still paint while the process ends.
TitleState& title_state() {
  static TitleState* state = new TitleState;
  return *state;
}

}  // namespace

bool is_hex_colour(std::string_view value) {
  if (value.size() != 7 || value[0] != '#') return false;
  return std::all_of(value.begin() + 1, value.end(),
                     [](char c) { return hex_digit_value(c) >= 0; });
}

Scheme _theme_now(const AppContext& ctx) {
  const std::optional<IniSection> section = window_section(ctx);
  Scheme out;
  const std::string theme = trim(value_of(section, "theme"));
  if (!theme.empty()) out.theme = theme;
  out.bg = out.theme == "custom" ? trim(value_of(section, "bg")) : "";
  const std::string bar = trim(value_of(section, "bar"));
  if (!bar.empty()) out.bar = bar;
  out.title = _title_value(value_of(section, "title_color"));
  return out;
}

std::vector<Scheme> parse_theme_history(std::string_view value) {
  std::vector<Scheme> out;
  for (const std::string& part : split(value, '|')) {
    std::vector<std::string> fields = split(part, ',');
    for (std::string& f : fields) f = trim(f);
    // Entries written before the title colour was stored have three fields.
    if (fields.size() == 3) fields.emplace_back("auto");
    if (fields.size() != 4) continue;
    const Scheme s{fields[0], fields[1], fields[2], fields[3]};
    if (!is_theme_name(s.theme) || _title_value(s.title) != s.title) continue;
    if (!s.bg.empty() && !is_hex_colour(s.bg)) continue;
    if (s.bar != "auto" && !is_hex_colour(s.bar)) continue;
    if (std::find(out.begin(), out.end(), s) != out.end()) continue;
    out.push_back(s);
    if (out.size() == THEME_HIST_MAX) break;
  }
  return out;
}

std::string format_theme_history(const std::vector<Scheme>& history) {
  std::string out;
  for (const Scheme& s : history) {
    if (!out.empty()) out += ENTRY_SEPARATOR;
    out += s.theme + "," + s.bg + "," + s.bar + "," + s.title;
  }
  return out;
}

std::vector<Scheme> read_theme_history(const AppContext& ctx) {
  return parse_theme_history(value_of(window_section(ctx), HISTORY_KEY));
}

std::string set_theme(const AppContext& ctx, const std::string& theme, const std::string& bg,
                      const std::string& bar, bool record, const std::string& title_color) {
  if (!is_theme_name(theme)) return "配色の名前が不正です";
  const Scheme before = _theme_now(ctx);
  const std::pair<const char*, std::string> keys[] = {
      {"theme", theme},
      {"bg", is_hex_colour(bg) ? bg : ""},
      {"bar", is_hex_colour(bar) ? bar : "auto"},
      {"title_color", _title_value(title_color)},
  };
  // Key by key, as the user's file is edited a line at a time: a write that
  // fails leaves the keys after it as they were.
  for (const auto& [key, value] : keys) {
    std::string error = write_ini_value(ctx, SECTION, key, value);
    if (!error.empty()) return error;
  }
  const Scheme after = _theme_now(ctx);
  if (!record || after == before) return "";

  std::vector<Scheme> history = read_theme_history(ctx);
  // The first change keeps the scheme it replaced, so the user can go back.
  if (history.empty()) history.push_back(before);
  std::erase(history, after);
  history.insert(history.begin(), after);
  if (history.size() > THEME_HIST_MAX) history.resize(THEME_HIST_MAX);
  return write_ini_value(ctx, SECTION, HISTORY_KEY, format_theme_history(history));
}

TitlePaint title_paint(std::string_view colour) {
  if (!is_hex_colour(colour)) return {};
  auto channel = [&](size_t at) {
    return static_cast<std::uint32_t>(hex_digit_value(colour[at]) * 16 +
                                      hex_digit_value(colour[at + 1]));
  };
  const std::uint32_t r = channel(1), g = channel(3), b = channel(5);
  TitlePaint out;
  out.caption = r + 256 * g + 65536 * b;
  // The brightness (299r + 587g + 114b) / 1000 against 140, compared in
  // thousandths so that a brightness of exactly 140 is not lost to rounding.
  out.text = 299 * r + 587 * g + 114 * b >= 140 * 1000 ? 0x000000 : 0xFFFFFF;
  return out;
}

std::string requested_title_color() {
  TitleState& s = title_state();
  std::lock_guard lock(s.mu);
  return s.colour;
}

void set_requested_title_color(std::string_view colour) {
  TitleState& s = title_state();
  std::lock_guard lock(s.mu);
  s.colour = is_hex_colour(colour) ? std::string(colour) : std::string();
}

void paint_title_bar(const AppContext& ctx, const std::function<WebWindow*()>& window) {
  std::string error;
  {
    // Reading the colour and asking the window to paint it under one lock
    // keeps the paintings in the order of the requests: the last one asked
    // for carries the colour requested last.
    TitleState& s = title_state();
    std::lock_guard lock(s.mu);
    WebWindow* target = window ? window() : nullptr;
    if (!target) return;
    error = target->paint_title(title_paint(s.colour));
  }
  if (!error.empty()) ctx.log("[title] タイトルバーの色を変えられません: " + error);
}

}  // namespace zelmo
