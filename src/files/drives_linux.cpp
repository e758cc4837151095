// On Linux the file system has one root; the sidebar adds the volumes a user
// mounts (removable media, /mnt) and every network file system, read from the
// kernel's mount table of this process.
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "common/text.h"
#include "files/drives.h"

namespace zelmo {
namespace {

bool is_network_fs(std::string_view type, std::string_view source) {
  static const std::set<std::string_view> network{
      "nfs",        "nfs4",         "cifs",   "smb3",      "smbfs",          "sshfs",
      "fuse.sshfs", "fuse.rclone",  "rclone", "davfs",     "fuse.davfs",     "fuse.davfs2",
      "9p",         "afs",          "ceph",   "fuse.ceph", "glusterfs",      "fuse.glusterfs",
      "fuse.s3fs",  "fuse.gcsfuse", "ncpfs",  "lustre",    "fuse.curlftpfs", "fuse.afpfs",
      "virtiofs"};
  // WSL shows the Windows drives as 9p file systems of the source "drvfs".
  if (type == "9p" && (source == "drvfs" || (source.size() >= 2 && source[1] == ':'))) return false;
  return network.count(type) > 0;
}

bool is_pseudo_fs(std::string_view type) {
  static const std::set<std::string_view> pseudo{
      "proc",     "sysfs",      "tmpfs",           "devtmpfs",    "devpts",    "cgroup",
      "cgroup2",  "securityfs", "debugfs",         "tracefs",     "configfs",  "fusectl",
      "mqueue",   "hugetlbfs",  "pstore",          "bpf",         "autofs",    "binfmt_misc",
      "efivarfs", "nsfs",       "rpc_pipefs",      "ramfs",       "selinuxfs", "overlay",
      "squashfs", "nfsd",       "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs"};
  return pseudo.count(type) > 0;
}

// Mount table fields escape blanks, tabs, new lines and "\" as "\ooo".
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool strictly_under(std::string_view p, std::string_view folder) {
  return p.size() > folder.size() + 1 && starts_with(p, folder) && p[folder.size()] == '/';
}

std::string current_user() {
  if (auto u = env_value("USER"); u && !u->empty()) return *u;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
  return {};
}

}  // namespace

// Pure part of drives(): the sidebar records for a mountinfo text.
json drives_from_mountinfo(std::string_view mountinfo, std::string_view user) {
  json out = json::array({{{"name", "/"}, {"path", "/"}}});
  std::set<std::string> seen{"/"};
  std::istringstream lines{std::string(mountinfo)};
  for (std::string line; std::getline(lines, line);) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (f.size() < 5 || dash + 1 >= f.size()) continue;
    const std::string mount_point = unescape(f[4]);
    const std::string& type = f[dash + 1];
    const std::string source = dash + 2 < f.size() ? unescape(f[dash + 2]) : "";
    if (is_pseudo_fs(type)) continue;
    const bool network = is_network_fs(type, source);
    const bool user_volume =
        strictly_under(mount_point, "/media") || strictly_under(mount_point, "/mnt") ||
        (!user.empty() && strictly_under(mount_point, "/run/media/" + std::string(user)));
    if (!network && !user_volume) continue;
    if (!seen.insert(mount_point).second) continue;
    std::string name = mount_point.substr(mount_point.rfind('/') + 1);
    if (network) name += "（ネットワーク）";
    out.push_back({{"name", name}, {"path", mount_point}});
  }
  return out;
}

json drives() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return drives_from_mountinfo(text.str(), current_user());
}

std::optional<DriveSpace> drive_space(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0 || st.f_blocks == 0) return std::nullopt;
  // f_bavail, not f_bfree: the blocks kept for root are not the user's to fill.
  return DriveSpace{static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize,
                    static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize};
}

}  // namespace zelmo
