/*
 * Answers requests about a context menu by building a fresh menu for each one, flattening it into
 * a list of entries and then returning that list, looking up an entry or running one. Requests
 * travel as jobs: the calling thread packs copies of its arguments and a shared result into a
 * lambda, a worker runs it against its own provider, and the caller reads the result once call()
 * returns. Listings and state checks close their menu before answering, while a menu whose command
 * ran moves to the worker's kept list.
 */
#include "shell/shell_menu.h"

#include <utility>

#include "common/text.h"
#include "shell/menu_names.h"

namespace zelmo {
namespace {

// The menu for the non-empty paths, or the engine's failure.
std::unique_ptr<BuiltMenu> build_menu(MenuProvider& provider,
                                      const std::vector<std::string>& paths) {
  std::vector<std::string> items;
  for (const std::string& p : paths)
    if (!p.empty()) items.push_back(p);
  if (items.empty()) throw ShellMenuError("ファイルが指定されていません");
  std::unique_ptr<BuiltMenu> menu = provider.build(items);
  if (!menu) throw ShellMenuError("右クリックメニューを取得できません");
  return menu;
}

// Builds and walks; the menu is closed when the walk fails.
std::vector<MenuEntry> walk_all(BuiltMenu& menu) {
  try {
    return walk(menu);
  } catch (...) {
    // walk() can fail halfway, and the callers close the menu only after a successful return, so
    // it is closed here before the failure travels on.
    menu.close();
    throw;
  }
}

bool only_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

long long first_match(const std::vector<MenuEntry>& entries, const std::string& want,
                      bool by_position) {
  // The trimmed text serves only the position test; a name goes to match() exactly as given.
  const std::string trimmed = trim(want);
  if (by_position && only_digits(trimmed)) {
    // Saturating, so that a huge number is simply past the end.
    unsigned long long pos = 0;
    for (char c : trimmed) {
      pos = pos * 10 + static_cast<unsigned>(c - '0');
      // Checked after each digit, so pos is below the entry count before the next multiplication
      // and cannot overflow: with 8 entries, "99" already stops at its first 9.
      if (pos >= entries.size()) return -1;
    }
    return static_cast<long long>(pos);
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind != 'P' && match(entries[i].path, want)) return static_cast<long long>(i);
  return -1;
}

ShellMenuEngine::ShellMenuEngine(MenuProviderFactory make_provider)
    : make_provider_(std::move(make_provider)) {}

MenuWorker& ShellMenuEngine::query_worker() {
  // Held only for the creation, so a long job does not keep other callers from fetching a worker.
  std::lock_guard lock(lock_);
  if (!query_) query_ = std::make_unique<MenuWorker>(make_provider_, "shell_menu_query");
  return *query_;
}

MenuWorker& ShellMenuEngine::invoke_worker() {
  std::lock_guard lock(lock_);
  if (!invoke_) invoke_ = std::make_unique<MenuWorker>(make_provider_, "shell_menu_invoke");
  return *invoke_;
}

std::vector<MenuEntry> ShellMenuEngine::items(const std::vector<std::string>& paths,
                                              double timeout) {
  // Shared with the job, which may still write its answer after this call has given up waiting.
  auto result = std::make_shared<std::vector<MenuEntry>>();
  query_worker().call(
      [paths, result](MenuWorkerContext& ctx) {
        std::unique_ptr<BuiltMenu> menu = build_menu(ctx.provider, paths);
        *result = walk_all(*menu);
        menu->close();
      },
      timeout);
  return std::move(*result);
}

std::string ShellMenuEngine::state(const std::string& path, const std::string& want,
                                   double timeout) {
  auto result = std::make_shared<std::string>();
  query_worker().call(
      [path, want, result](MenuWorkerContext& ctx) {
        std::unique_ptr<BuiltMenu> menu;
        // Failures become text inside the job, so a standard exception reaches the caller as an
        // answer without the worker's prefix.
        try {
          menu = build_menu(ctx.provider, {path});
          const std::vector<MenuEntry> entries = walk_all(*menu);
          menu->close();
          const long long hit = first_match(entries, want, false);
          *result = hit < 0 ? "NOTFOUND" : entries[hit].kind == 'D' ? "DISABLED" : "ENABLED";
        } catch (const std::exception& e) {
          std::string message = e.what();
          for (char& c : message)
            if (c == '\t') c = ' ';
          *result = "ERROR " + message;
        }
      },
      timeout);
  return *result;
}

std::string ShellMenuEngine::invoke(const std::vector<std::string>& paths, const std::string& want,
                                    double timeout) {
  auto result = std::make_shared<std::string>();
  invoke_worker().call(
      [paths, want, result](MenuWorkerContext& ctx) {
        std::unique_ptr<BuiltMenu> menu = build_menu(ctx.provider, paths);
        const std::vector<MenuEntry> entries = walk_all(*menu);
        const long long hit = first_match(entries, want, true);
        // A parent can be hit only by position, since the search by name skips kind 'P'.
        if (hit < 0 || entries[hit].kind != 'E') {
          menu->close();
          *result = hit < 0                    ? "NOTFOUND"
                    : entries[hit].kind == 'P' ? "PARENT"
                                               : "DISABLED " + entries[hit].path;
          return;
        }
        // Refers into the walked list, not the menu, so the path stays usable after the menu has
        // moved to the kept list.
        const MenuEntry& entry = entries[hit];
        std::int32_t hr = 0;
        try {
          // Entry ids start at MENU_ID_FIRST, while the menu counts its commands from 0.
          hr = menu->invoke(entry.id - MENU_ID_FIRST);
        } catch (...) {
          // A command that raised has no window that could need the menu.
          menu->close();
          throw;
        }
        // The command's window may still need its menu: keep it, closing
        // the oldest beyond the limit.
        ctx.kept.push_back(std::move(menu));
        // With a limit of 8, the ninth kept menu closes the first.
        while (ctx.kept.size() > KEPT_MENUS_MAX) {
          ctx.kept.front()->close();
          ctx.kept.pop_front();
        }
        *result = hr == 0 ? "OK " + entry.path : "ERROR hr=" + hresult_text(hr) + " " + entry.path;
      },
      timeout);
  return *result;
}

ShellMenuEngine& shell_menu() {
  // Never destroyed: its workers serve until the program ends.
  static ShellMenuEngine* engine = new ShellMenuEngine(make_desktop_menu_provider);
  return *engine;
}

}  // namespace zelmo
