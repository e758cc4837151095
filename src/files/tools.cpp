#include "files/tools.h"

#include <string_view>
#include <utility>

#include "common/process.h"
#include "config/expand.h"
#include "config/settings.h"

namespace zelmo {
namespace {

constexpr std::string_view PATHS = "{paths}";
constexpr std::string_view PATH = "{path}";
constexpr std::string_view FOLDER = "{folder}";

std::string quoted_paths(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) {
    if (!out.empty()) out.push_back(' ');
    out += "\"" + p + "\"";
  }
  return out;
}

// Replaces every placeholder in one left-to-right pass, so text that a path
// brings in is never itself read as a placeholder. `on_paths` handles {paths}.
template <typename OnText, typename OnPaths>
void scan(std::string_view s, const std::string& path, const std::string& folder, OnText on_text,
          OnPaths on_paths) {
  size_t i = 0;
  while (i < s.size()) {
    std::string_view rest = s.substr(i);
    if (rest.starts_with(PATHS)) {
      on_paths();
      i += PATHS.size();
    } else if (rest.starts_with(PATH)) {
      on_text(path);
      i += PATH.size();
    } else if (rest.starts_with(FOLDER)) {
      on_text(folder);
      i += FOLDER.size();
    } else {
      on_text(std::string_view(&s[i], 1));
      ++i;
    }
  }
}

std::string display_line(std::string_view tmpl, const std::vector<std::string>& paths,
                         const std::string& path, const std::string& folder) {
  std::string out;
  const std::string all = quoted_paths(paths);
  scan(
      tmpl, path, folder, [&](std::string_view t) { out += t; }, [&] { out += all; });
  return out;
}

std::vector<std::string> arguments(const std::vector<std::string>& words,
                                   const std::vector<std::string>& paths, const std::string& path,
                                   const std::string& folder) {
  std::vector<std::string> args;
  for (const std::string& word : words) {
    if (word == PATHS) {  // the usual case: one argument per selected path
      args.insert(args.end(), paths.begin(), paths.end());
      continue;
    }
    // {paths} inside a word: the first path joins the text before it and the
    // last the text after it, as the quoted line would be read.
    std::string cur;
    scan(
        word, path, folder, [&](std::string_view t) { cur += t; },
        [&] {
          for (size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) args.push_back(std::exchange(cur, {}));
            cur += paths[i];
          }
        });
    args.push_back(std::move(cur));
  }
  return args;
}

}  // namespace

std::vector<ToolCommand> tool_commands(const std::string& tmpl,
                                       const std::vector<std::string>& paths,
                                       const std::string& folder, PathStyle style) {
  const std::string expanded = expand_variables(tmpl);
  const std::vector<std::string> words = split_command_line(expanded, style);
  auto make = [&](const std::string& path) {
    return ToolCommand{display_line(expanded, paths, path, folder),
                       arguments(words, paths, path, folder)};
  };
  std::vector<ToolCommand> out;
  // One command per path only when the line names a single {path}; with
  // {paths}, or with neither, one command takes them all.
  const bool one_each =
      expanded.find(PATHS) == std::string::npos && expanded.find(PATH) != std::string::npos;
  if (one_each) {
    for (const std::string& p : paths) out.push_back(make(p));
  } else {
    out.push_back(make(""));
  }
  return out;
}

std::string run_tool(const AppContext& ctx, long long index, const std::vector<std::string>& paths,
                     const std::string& folder) {
  const Settings settings = read_ini(ctx).settings;
  if (index < 0 || static_cast<size_t>(index) >= settings.tools.size())
    return "設定が変わっています。［設定を読み直す］を押してください";
  const Tool& tool = settings.tools[static_cast<size_t>(index)];
  std::string failures;
  for (const ToolCommand& c : tool_commands(tool.cmd, paths, folder)) {
    const std::string error = start_process(c.args, folder);
    if (error.empty()) {
      ctx.log("[tool] " + tool.name + ": " + c.line);
      continue;
    }
    if (!failures.empty()) failures += "\n";
    failures += c.line + "\n  → " + error;
  }
  return failures;
}

}  // namespace zelmo
