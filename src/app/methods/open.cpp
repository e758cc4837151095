/*
 * Gives the page its launch methods by name: each forwards the call's arguments to a function that
 * starts a program and hands that function's answer back unchanged.
 */
#include "app/methods/open.h"

#include "config/expand.h"
#include "files/editor.h"
#include "files/pilmo.h"
#include "files/shell_open.h"
#include "files/terminal.h"
#include "files/tools.h"
#include "web/bind.h"

namespace zelmo {

std::string open_item(const AppContext& ctx, const std::string& path) {
  return shell_open(expand(ctx, path));
}

void register_open_methods(Bridge& bridge, const AppContext& ctx) {
  // Each method holds its own copy of the context: calls may outlive anything
  // the caller keeps.
  bridge.add("open_item",
             bind_method([ctx](const std::string& path) { return open_item(ctx, path); }));
  bridge.add("open_in_editor", bind_method([ctx](const std::vector<std::string>& paths) {
               return open_in_editor(ctx, paths);
             }));
  bridge.add("open_pilmo",
             bind_method([ctx](const std::string& folder) { return open_pilmo(ctx, folder); }));
  // The three trailing values stand in for arguments the page leaves out: a call with none runs
  // index -1 with no paths and an empty folder.
  bridge.add(
      "run_tool",
      bind_method([ctx](long long index, const std::vector<std::string>& paths,
                        const std::string& folder) { return run_tool(ctx, index, paths, folder); },
                  -1LL, std::vector<std::string>{}, ""));
  // Needs no context, so the plain function is bound without a lambda.
  bridge.add("reveal_terminal", bind_method(reveal_terminal));
  bridge.add("open_ini", bind_method([ctx] { return open_ini(ctx); }));
}

}  // namespace zelmo
