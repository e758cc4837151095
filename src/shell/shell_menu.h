// The context-menu engine: builds, without showing it, the menu the desktop
// offers for selected items, and lists it, tells whether one named entry is
// there and enabled, or runs one entry. Menus are read on the "query" worker
// and commands run on the "invoke" worker, so checks never wait behind a
// command that hangs; both workers are made on first use and then live as
// long as the program.
// Every operation may be called from any thread and blocks it until the
// answer comes or its time limit runs out (ShellMenuTimeout).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/menu_walk.h"
#include "shell/menu_worker.h"

namespace zelmo {

// Most menus of run commands kept alive for the windows they opened.
inline constexpr std::size_t KEPT_MENUS_MAX = 8;

// The index of the first entry the want names: a position when `want` is
// digits (trimmed) and `by_position`, else the first non-parent entry that
// matches; -1 for none.
long long first_match(const std::vector<MenuEntry>& entries, const std::string& want,
                      bool by_position);

class ShellMenuEngine {
 public:
  explicit ShellMenuEngine(MenuProviderFactory make_provider);

  // Every entry, submenus included, in walk order. Fails (ShellMenuError)
  // when the menu cannot be built or read.
  std::vector<MenuEntry> items(const std::vector<std::string>& paths, double timeout = 60);

  // "ENABLED", "DISABLED", "NOTFOUND" or "ERROR " + message for one item;
  // fails only by time-out.
  std::string state(const std::string& path, const std::string& want, double timeout = 60);

  // Runs the wanted entry (a name, or a position in the walked list):
  // "OK " + entry path, "ERROR hr=0x… " + entry path, "DISABLED " + entry
  // path, "NOTFOUND" or "PARENT". Fails when the menu cannot be built.
  std::string invoke(const std::vector<std::string>& paths, const std::string& want,
                     double timeout = 600);

 private:
  MenuWorker& query_worker();
  MenuWorker& invoke_worker();

  MenuProviderFactory make_provider_;
  std::mutex lock_;  // guards the two workers' creation
  std::unique_ptr<MenuWorker> query_;
  std::unique_ptr<MenuWorker> invoke_;
};

// The desktop's own provider (Linux: applications and file-manager actions;
// Windows: the shell's context menus).
std::unique_ptr<MenuProvider> make_desktop_menu_provider();

// The program's one engine, over the desktop's provider.
ShellMenuEngine& shell_menu();

}  // namespace zelmo
