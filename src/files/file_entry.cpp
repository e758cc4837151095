#include "files/file_entry.h"

namespace zelmo {

namespace fs = std::filesystem;

EntryKind entry_kind(const fs::path& path) {
  std::error_code ec;
  return entry_kind(path, ec);
}

bool same_folder(const fs::path& a, const fs::path& b) {
  const std::optional<FileIdentity> ia = file_identity(a, Follow::links);
  const std::optional<FileIdentity> ib = file_identity(b, Follow::links);
  return ia && ib && *ia == *ib;
}

std::optional<fs::path> real_entry_path(const fs::path& path) {
  // Resolved as the system walks it, not by text: "x/link/.." is the folder
  // above the link's target, not "x".
  fs::path p = path;
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();  // "/a/b/" is "b"
  const fs::path name = p.filename();
  // A root, "." and ".." are folders reached, never links of their own.
  if (name.empty() || name == "." || name == "..") return real_path(p);
  const fs::path parent = p.parent_path();
  const std::optional<fs::path> folder = real_path(parent.empty() ? fs::path(".") : parent);
  if (!folder) return std::nullopt;
  return *folder / name;
}

}  // namespace zelmo
