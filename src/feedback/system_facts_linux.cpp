/*
 * Collects the Linux facts from libc calls and procfs. Each function stands alone, answers failure
 * with an empty string or a fallback, and passes system names through os_name_to_text.
 */
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "common/environment.h"
#include "common/os_names.h"
#include "feedback/system_facts.h"

namespace zelmo::feedback {

std::string host_name() {
  char buf[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends a name that was
  // cut without a NUL.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return os_name_to_text(buf);
}

std::string user_name() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit, hence the 16384 fallback. The strings of
  // `entry` live in this buffer, so it must outlast the read of pw_name.
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return os_name_to_text(found->pw_name);
  }
  return env_value("USER").value_or("");
}

std::string os_text() {
  struct utsname u {};
  if (::uname(&u) != 0) return {};
  return os_name_to_text(std::string(u.sysname) + " " + u.release + " (" + u.version + ")");
}

std::string executable_path() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return os_name_to_text(exe.native());
}

}  // namespace zelmo::feedback
