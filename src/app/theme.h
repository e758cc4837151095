// Colour schemes: the scheme in use and its history in [window] of the
// settings file, storing a scheme the page picked, and the colour the page
// asks for the window's title bar with the colours the title bar is painted
// in. The settings functions are blocking file I/O from any thread; the
// requested title colour is one per process, guarded by its own lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "web/web_window.h"

namespace zelmo {

inline constexpr std::size_t THEME_HIST_MAX = 10;
inline constexpr std::array<std::string_view, 6> THEME_NAMES = {"white", "kinari", "gray",
                                                                "blue",  "green",  "custom"};

// One colour scheme as stored: the scheme's name, the custom background
// ("#rrggbb" or ""), the bar colour ("#rrggbb" or "auto") and the title-bar
// colour in normal form ("auto", "off" or "#rrggbb").
struct Scheme {
  std::string theme = "white";
  std::string bg;
  std::string bar = "auto";
  std::string title = "auto";
  bool operator==(const Scheme&) const = default;
};

// "#" and six hexadecimal digits of either case.
bool is_hex_colour(std::string_view value);

// The scheme in use, from [window] alone; the defaults when the file is
// missing or cannot be read.
Scheme _theme_now(const AppContext& ctx);

// The history as written in `theme_history`: at most THEME_HIST_MAX valid,
// distinct schemes, newest first.
std::vector<Scheme> parse_theme_history(std::string_view value);
std::string format_theme_history(const std::vector<Scheme>& history);
// The history of the settings file; empty when it cannot be read.
std::vector<Scheme> read_theme_history(const AppContext& ctx);

// Stores the scheme one key at a time and, with `record`, puts it first in
// the history when it changed the scheme in use. Answers "" or the message
// of the name check or of the first write that failed.
std::string set_theme(const AppContext& ctx, const std::string& theme, const std::string& bg,
                      const std::string& bar, bool record, const std::string& title_color);

// The title bar's colours for a requested colour: the colour itself with
// black text when it is bright ((299r + 587g + 114b) / 1000 at least 140),
// white text otherwise; the system's own colours for anything but "#rrggbb".
TitlePaint title_paint(std::string_view colour);

// The title-bar colour the page asked for: "#rrggbb" as sent, or "" for the
// system's own colours. "" until the page asks.
std::string requested_title_color();
void set_requested_title_color(std::string_view colour);

// Paints the window's title bar in the requested colour; nothing while there
// is no window yet (`window` answers null). Paintings reach the window in the
// order of the requests they carry. A failure is logged.
void paint_title_bar(const AppContext& ctx, const std::function<WebWindow*()>& window);

}  // namespace zelmo
