// GLib's spawn: a double fork when the child is not reaped by us, so a started
// program never lingers as a zombie of ours; only the standard streams are
// inherited, so children never hold our lock file or sockets; and a failed
// exec is reported back through GLib's own pipe.
#include <glib.h>

#include "common/os_names.h"
#include "common/process.h"

namespace zelmo {

std::string start_process(const std::vector<std::string>& args, const std::string& cwd,
                          bool /*no_window*/) {
  if (args.empty() || args.front().empty()) return "起動するプログラムがありません";
  // Paths among the arguments and the working folder go out as the names the
  // system knows; other text is unchanged by that.
  std::vector<std::string> names;
  names.reserve(args.size());
  for (const std::string& a : args) names.push_back(text_to_os_name(a));
  std::vector<char*> argv;
  argv.reserve(names.size() + 1);
  for (std::string& a : names) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = text_to_os_name(cwd);
  GError* err = nullptr;
  const gboolean ok = g_spawn_async(dir.empty() ? nullptr : dir.c_str(), argv.data(), nullptr,
                                    G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &err);
  if (ok) return "";
  std::string text = err && err->message ? err->message : "起動できませんでした";
  if (err) g_error_free(err);
  return text;
}

std::string start_command_line(const std::string& line, const std::string& cwd, bool no_window) {
  return start_process(split_command_line(line, PathStyle::posix), cwd, no_window);
}

}  // namespace zelmo
