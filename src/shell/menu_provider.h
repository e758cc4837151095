// What the context-menu engine asks of the desktop: build the menu that the
// file manager would show for a set of items, read it entry by entry, let a
// handler fill a submenu before it is read, and run one command. The engine
// walks, names and matches the entries itself; a provider only answers these
// questions, the way the Windows shell's menu interfaces do.
// Threads: a provider belongs to one engine worker; it is made, used and
// destroyed on that worker's thread, and so are the menus it builds.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmo {

// A failure of the engine itself (no items, a path the desktop cannot
// read, no menu for the items); its text is the user's message.
class ShellMenuError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The caller's wait for a worker ran out; the job goes on behind it.
class ShellMenuTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One menu of a built menu tree (the top menu or a submenu), as the provider
// knows it; 0 is never a valid menu.
using MenuRef = std::uintptr_t;

// Command identifiers are numbered within this range; a command's offset is
// its id minus MENU_ID_FIRST.
inline constexpr std::uint32_t MENU_ID_FIRST = 1;
inline constexpr std::uint32_t MENU_ID_LAST = 32767;

// State bits of a grey entry (greyed, disabled).
inline constexpr std::uint32_t MENU_STATE_GREY = 3;

// One entry of a menu, read by position.
struct MenuItemInfo {
  bool ok = false;         // false: the entry could not be read and is skipped
  bool separator = false;  // separators are skipped
  MenuRef submenu = 0;     // non-zero: the entry opens this submenu
  std::uint32_t id = 0;
  std::uint32_t state = 0;
  std::string text;  // UTF-8, exactly as the menu holds it ("解除(&U)")
};

// A menu built for one set of items. close() releases everything and may be
// called again; the destructor does not close, as a command's menu may have
// to stay alive for the window the command opened.
class BuiltMenu {
 public:
  virtual ~BuiltMenu() = default;
  virtual MenuRef top() = 0;
  // Number of entries; negative when the menu cannot be counted.
  virtual int count(MenuRef menu) = 0;
  virtual MenuItemInfo item(MenuRef menu, int position) = 0;
  // True when the handler fills submenus on request (before each is read).
  virtual bool fills_submenus() = 0;
  // Asks the handler to fill `submenu`, the entry at `position` of its parent.
  virtual void fill_submenu(MenuRef submenu, int position) = 0;
  // Runs the command at `offset`; answers its 32-bit result code (0 = done).
  virtual std::int32_t invoke(std::uint32_t offset) = 0;
  virtual void close() = 0;
};

class MenuProvider {
 public:
  virtual ~MenuProvider() = default;
  // Called once, first, on the worker's thread.
  virtual void enter_thread() {}
  // Serves what waits for the worker's thread (window messages); never blocks.
  virtual void pump() {}
  // The menu for `paths` (non-empty, no empty texts), or ShellMenuError.
  virtual std::unique_ptr<BuiltMenu> build(const std::vector<std::string>& paths) = 0;
};

// The result code as the messages write it: "0x" and eight upper-case digits.
std::string hresult_text(std::int32_t hr);

}  // namespace zelmo
