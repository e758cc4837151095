/*
 * Flattens a menu tree by recursion, one call for each menu, with all calls appending to the same
 * list.
 */
#include "shell/menu_walk.h"

#include <cstdio>

namespace zelmo {

std::string hresult_text(std::int32_t hr) {
  char buf[16];
  // Converted to unsigned, so a negative code prints as its bits: -2147467259 gives 0x80004005.
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(hr)));
  return buf;
}

void walk(BuiltMenu& built, MenuRef menu, const std::string& prefix, std::vector<MenuEntry>& out) {
  // A negative count, from a menu that cannot be counted, skips the loop and adds nothing.
  const int count = built.count(menu);
  for (int pos = 0; pos < count; ++pos) {
    const MenuItemInfo info = built.item(menu, pos);
    if (!info.ok || info.separator) continue;
    const std::string text(info.text.c_str());  // up to its terminating zero
    if (text.empty()) continue;
    std::string path = prefix + text;
    if (info.submenu != 0) {
      // Must come before the recursion, which counts the submenu's entries as soon as it enters.
      if (built.fills_submenus()) built.fill_submenu(info.submenu, pos);
      out.push_back({'P', path, 0});
      walk(built, info.submenu, path + " > ", out);
    } else {
      out.push_back({(info.state & MENU_STATE_GREY) != 0 ? 'D' : 'E', std::move(path), info.id});
    }
  }
}

std::vector<MenuEntry> walk(BuiltMenu& built) {
  std::vector<MenuEntry> out;
  walk(built, built.top(), "", out);
  return out;
}

}  // namespace zelmo
