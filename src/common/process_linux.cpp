// GLib's spawn: a double fork when the child is not reaped by us, so a started
// program never lingers as a zombie of ours; only the standard streams are
// inherited, so children never hold our lock file or sockets; and a failed
// exec is reported back through GLib's own pipe.
#include <glib.h>

#include "common/process.h"

namespace zelmo {

std::string start_process(const std::vector<std::string>& args, const std::string& cwd,
                          bool /*no_window*/) {
  if (args.empty() || args.front().empty()) return "起動するプログラムがありません";
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  GError* err = nullptr;
  const gboolean ok = g_spawn_async(cwd.empty() ? nullptr : cwd.c_str(), argv.data(), nullptr,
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
