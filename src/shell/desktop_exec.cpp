/*
 * Turns an Exec line and the selected paths into argument lists and starts a process for each. The
 * line is split once, and expand then fills the codes inside the finished arguments, so blanks or
 * quotes in a file name cannot make new ones. runs_per_item chooses between a run per item and a
 * single run, and a Fill holds what the codes mean in that run.
 */
#include "shell/desktop_exec.h"

#include "common/paths.h"
#include "common/process.h"
#include "files/clipboard.h"

namespace zelmo {
namespace {

// What the codes of one run stand for.
struct Fill {
  // Both lists are held by reference and must outlive the Fill.
  const std::vector<std::string>& all;   // %F
  const std::vector<std::string>& uris;  // %U
  // Null in a single run for all items, where runs_per_item has found no %f or %u.
  const std::string* one = nullptr;      // %f
  const std::string* one_uri = nullptr;  // %u
};

// Has to pair '%' with the next character just as expand does: "%%f" is the plain text "%f" and
// asks for no run per item.
bool runs_per_item(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      if (a[i] != '%') continue;
      if (a[i + 1] == 'f' || a[i + 1] == 'u') return true;
      ++i;  // "%%" is no code
    }
  return false;
}

// One argument with its codes replaced: usually one argument again, one per
// item for %F and %U (the text around the code repeated), none when the
// argument was only codes that stand for nothing.
std::vector<std::string> expand(const std::string& arg, const Fill& fill) {
  std::vector<std::string> outs(1);
  bool dropped = false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '%') {
      for (std::string& o : outs) o += arg[i];
      continue;
    }
    // A '%' at the very end becomes '\0' and is dropped like an unknown code.
    const char code = i + 1 < arg.size() ? arg[++i] : '\0';
    const std::vector<std::string>* many = nullptr;
    const std::string* one = nullptr;
    switch (code) {
      case '%':
        for (std::string& o : outs) o += '%';
        continue;
      case 'f':
        one = fill.one;
        break;
      case 'u':
        one = fill.one_uri;
        break;
      case 'F':
        many = &fill.all;
        break;
      case 'U':
        many = &fill.uris;
        break;
      default:
        dropped = true;
        continue;
    }
    if (one) {
      // The loop walks arg and not the result, so a '%' inside a path is not read as a code.
      for (std::string& o : outs) o += *one;
    } else if (many) {
      std::vector<std::string> next;
      // With no items this leaves outs empty, and the whole argument vanishes.
      for (const std::string& o : outs)
        for (const std::string& m : *many) next.push_back(o + m);
      outs = std::move(next);
    }
  }
  // "%i" disappears, but a '' written in the line stays as an empty argument.
  if (dropped && outs.size() == 1 && outs.front().empty()) outs.clear();
  return outs;
}

std::vector<std::string> expand_all(const std::vector<std::string>& args, const Fill& fill) {
  std::vector<std::string> out;
  for (const std::string& a : args)
    for (std::string& e : expand(a, fill)) out.push_back(std::move(e));
  return out;
}

}  // namespace

std::vector<std::vector<std::string>> exec_commands(std::string_view exec,
                                                    const std::vector<std::string>& paths) {
  std::vector<std::vector<std::string>> commands;
  const std::vector<std::string> args = split_command_line(exec, PathStyle::posix);
  if (args.empty()) return commands;
  std::vector<std::string> uris;
  // Keeps the order and length of paths, as the loop below pairs them by index.
  for (const std::string& p : paths) uris.push_back(file_uri(p).value_or(p));
  if (runs_per_item(args)) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      std::vector<std::string> argv = expand_all(args, Fill{paths, uris, &paths[i], &uris[i]});
      if (!argv.empty()) commands.push_back(std::move(argv));
    }
  } else {
    std::vector<std::string> argv = expand_all(args, Fill{paths, uris});
    if (!argv.empty()) commands.push_back(std::move(argv));
  }
  return commands;
}

std::string start_exec(std::string_view exec, const std::vector<std::string>& paths) {
  const std::vector<std::vector<std::string>> commands = exec_commands(exec, paths);
  if (commands.empty()) return "起動するプログラムがありません";
  const std::string folder = paths.empty() ? "" : parent_of(paths.front(), NATIVE_PATH_STYLE);
  // Stops at the first failure; programs started before it are left running.
  for (const std::vector<std::string>& argv : commands)
    if (std::string problem = start_process(argv, folder); !problem.empty()) return problem;
  return "";
}

}  // namespace zelmo
