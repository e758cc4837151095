// External tools from [tools]: the template is split into arguments before any
// path goes in, so a selected name never adds an argument or changes the
// program. Called by the run_tool bridge method; blocks only while starting.
#pragma once

#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/paths.h"

namespace zelmo {

// One start of a tool: the command line as the user reads it (the template
// with {paths} as quoted paths, {path} and {folder} as written) and the
// arguments actually handed to the program.
struct ToolCommand {
  std::string line;
  std::vector<std::string> args;
  bool operator==(const ToolCommand&) const = default;
};

// The starts of one tool: environment variables in `tmpl` expanded first;
// with {paths}: one start, every path its own argument; otherwise with
// {path}: one start per path (none without paths); otherwise one start.
// {folder} (and {path}) are replaced inside the argument that holds them.
// The template is split by `style`'s quoting rules.
std::vector<ToolCommand> tool_commands(const std::string& tmpl,
                                       const std::vector<std::string>& paths,
                                       const std::string& folder,
                                       PathStyle style = NATIVE_PATH_STYLE);

// The bridge method: runs the tool at `index` of [tools] on `paths` in
// `folder`. Answers "" when every start succeeded, the failed command lines
// with their errors otherwise, or the message to reload a changed settings file.
std::string run_tool(const AppContext& ctx, long long index, const std::vector<std::string>& paths,
                     const std::string& folder);

}  // namespace zelmo
