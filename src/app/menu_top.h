// Small normalisations of setting values shared by several features: the top
// menu name of a context-menu item path, and the normal form of a title-bar
// colour. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelmo {

// The first level of a context-menu item path ("A > B > C" -> "a") with
// accelerator marks removed: "(&U)", "(U)" (one word character in
// parentheses), then every remaining "&"; trimmed and lower-cased.
std::string _menu_top(std::string_view item_path);

// "auto", "off" or "#rrggbb" in lower case; anything else gives "auto".
std::string _title_value(std::string_view value);

}  // namespace zelmo
