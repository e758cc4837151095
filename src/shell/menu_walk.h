// Reads a built context menu into a flat list: every entry with text, depth
// first, each submenu's opener ("P") before its entries, grey commands "D",
// the others "E", separators and entries without text left out.
// Runs on the worker thread that built the menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/menu_provider.h"

namespace zelmo {

struct MenuEntry {
  char kind = 'E';       // 'P' opens a submenu, 'E' can run, 'D' is grey
  std::string path;      // texts from the top entry down, joined by " > "
  std::uint32_t id = 0;  // 0 for 'P'
};

// Appends the entries of `menu` (below `prefix`) to `out`; a submenu is
// filled by its handler first when the menu supports that.
void walk(BuiltMenu& built, MenuRef menu, const std::string& prefix, std::vector<MenuEntry>& out);

// The whole menu from its top.
std::vector<MenuEntry> walk(BuiltMenu& built);

}  // namespace zelmo
