// GLib's spawn: a double fork when the child is not reaped by us, so a started
// program never lingers as a zombie of ours; only the standard streams are
// inherited, so children never hold our lock file or sockets; and a failed
// exec is reported back through GLib's own pipe.
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/error_text.h"
#include "common/os_names.h"
#include "common/process.h"

namespace zelmo {
namespace {

// The C library's number behind a spawn failure; 0 when GLib names none.
int errno_of_spawn(int code) {
  switch (code) {
    case G_SPAWN_ERROR_ACCES:
      return EACCES;
    case G_SPAWN_ERROR_PERM:
      return EPERM;
    case G_SPAWN_ERROR_NAMETOOLONG:
      return ENAMETOOLONG;
    case G_SPAWN_ERROR_NOENT:
      return ENOENT;
    case G_SPAWN_ERROR_NOMEM:
      return ENOMEM;
    case G_SPAWN_ERROR_NOTDIR:
      return ENOTDIR;
    case G_SPAWN_ERROR_LOOP:
      return ELOOP;
    case G_SPAWN_ERROR_TXTBUSY:
      return ETXTBSY;
    case G_SPAWN_ERROR_IO:
      return EIO;
    case G_SPAWN_ERROR_NFILE:
      return ENFILE;
    case G_SPAWN_ERROR_MFILE:
      return EMFILE;
    case G_SPAWN_ERROR_INVAL:
      return EINVAL;
    case G_SPAWN_ERROR_ISDIR:
      return EISDIR;
    default:
      return 0;
  }
}

// GLib's text is English on most systems; ours where the table has one.
std::string spawn_error_text(const GError* err, const std::string& cwd) {
  if (!err) return "起動できませんでした";
  if (err->domain == G_SPAWN_ERROR) {
    if (err->code == G_SPAWN_ERROR_CHDIR) return "作業フォルダに移れません: " + cwd;
    if (const char* own = errno_japanese(errno_of_spawn(err->code))) return own;
  }
  return err->message ? err->message : "起動できませんでした";
}

}  // namespace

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
  std::string text = spawn_error_text(err, cwd);
  if (err) g_error_free(err);
  return text;
}

std::string start_command_line(const std::string& line, const std::string& cwd, bool no_window) {
  return start_process(split_command_line(line, PathStyle::posix), cwd, no_window);
}

std::optional<int> run_and_wait(const std::vector<std::string>& args, const std::string& cwd,
                                double seconds, bool /*no_window*/) {
  if (args.empty() || args.front().empty()) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(args.size());
  for (const std::string& a : args) names.push_back(text_to_os_name(a));
  std::vector<char*> argv;
  for (std::string& a : names) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = text_to_os_name(cwd);
  GPid pid = 0;
  GError* err = nullptr;
  const auto flags =
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                               G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_async(dir.empty() ? nullptr : dir.c_str(), argv.data(), nullptr, flags, nullptr,
                     nullptr, &pid, &err)) {
    if (err) g_error_free(err);
    return std::nullopt;
  }
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace zelmo
