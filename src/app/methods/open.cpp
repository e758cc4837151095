#include "app/methods/open.h"

#include "config/expand.h"
#include "files/editor.h"
#include "files/pilmo.h"
#include "files/shell_open.h"
#include "files/terminal.h"
#include "files/tools.h"

namespace zelmo {

std::string open_item(const AppContext& ctx, const std::string& path) {
  return shell_open(expand(ctx, path));
}

void add_open_methods(Bridge& bridge, const AppContext& ctx) {
  // Each method holds its own copy of the context: calls may outlive anything
  // the caller keeps.
  bridge.add("open_item", [ctx](const json& a) { return json(open_item(ctx, arg_string(a, 0))); });
  bridge.add("open_in_editor",
             [ctx](const json& a) { return json(open_in_editor(ctx, arg_strings(a, 0))); });
  bridge.add("open_pilmo",
             [ctx](const json& a) { return json(open_pilmo(ctx, arg_string(a, 0))); });
  bridge.add("run_tool", [ctx](const json& a) {
    return json(run_tool(ctx, arg_int(a, 0, -1), arg_strings(a, 1), arg_string(a, 2)));
  });
  bridge.add("reveal_terminal",
             [](const json& a) { return json(reveal_terminal(arg_string(a, 0))); });
  bridge.add("open_ini", [ctx](const json&) { return json(open_ini(ctx)); });
}

}  // namespace zelmo
