// The freedesktop.org Trash as GIO's g_file_trash fills it: the home Trash in
// the user's data folder and a ".Trash-{uid}" or ".Trash/{uid}" folder at the
// top of other mounts, each with files/ (the items under their Trash names)
// and info/ (one "{name}.trashinfo" per item: the original path, URI-escaped
// and relative to the mount's top for a mount's own Trash, and the local
// deletion time). The folders are read directly, so the Trash can be listed
// where no GVfs daemon provides trash:///; items go back through g_file_move,
// which falls back to a copy across file systems.
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "common/error_text.h"
#include "common/file_io.h"
#include "files/delete_permanently.h"
#include "files/file_entry.h"
#include "files/file_ops.h"
#include "files/recycle_bin.h"
#include "files/trash.h"

namespace zelmo {

const char* const TRASH_UNSUPPORTED_MESSAGE = "この版ではできません";

namespace {

namespace fs = std::filesystem;

struct TrashDir {
  fs::path dir;
  // Where relative original paths start: the mount's top; empty for the home Trash.
  fs::path top;
};

// Mount-table fields escape blanks and "\" as "\ooo".
std::string unescape_mount_field(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool is_folder(const fs::path& p) { return entry_kind(p) == EntryKind::folder; }

bool exists_no_follow(const fs::path& p) { return entry_kind(p) != EntryKind::missing; }

std::vector<TrashDir> trash_dirs() {
  std::vector<TrashDir> out;
  std::set<fs::path> seen;
  const fs::path home = fs::path(g_get_user_data_dir()) / "Trash";
  if (is_folder(home / "files")) {
    out.push_back({home, {}});
    seen.insert(home);
  }
  const std::string uid = std::to_string(::getuid());
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string f;
    for (int i = 0; i < 5 && fields >> f; ++i) {
    }
    const fs::path top = unescape_mount_field(f);
    // The shared ".Trash" counts only as the desktop makes it: a real folder
    // with the sticky bit, so no other user can have planted items in it.
    struct stat shared {};
    const bool shared_ok = ::lstat((top / ".Trash").c_str(), &shared) == 0 &&
                           S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX);
    for (const fs::path& dir : {top / (".Trash-" + uid), top / ".Trash" / uid}) {
      if (dir.parent_path() == top / ".Trash" && !shared_ok) continue;
      if (seen.count(dir) || !is_folder(dir / "files")) continue;
      seen.insert(dir);
      out.push_back({dir, top});
    }
  }
  return out;
}

struct Info {
  std::string orig_path;
  std::optional<double> deleted;
};

std::optional<Info> read_info(const TrashDir& trash, const std::string& name) {
  std::ifstream in(trash.dir / "info" / (name + ".trashinfo"));
  if (!in) return std::nullopt;
  Info info;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Path=", 0) == 0) {
      char* raw = g_uri_unescape_string(line.c_str() + 5, nullptr);
      if (!raw) continue;
      std::string p = raw;
      g_free(raw);
      info.orig_path = !p.empty() && p[0] == '/' ? p : path_to_utf8(trash.top / p);
      // A volume's own Trash speaks only for that volume: a record there
      // naming a place elsewhere (a stick made on another machine) is not
      // believed, so a restore never lands outside the volume.
      const std::string top = path_to_utf8(trash.top);
      if (!trash.top.empty() && top != "/" && info.orig_path.rfind(top + "/", 0) != 0)
        info.orig_path.clear();
    } else if (line.rfind("DeletionDate=", 0) == 0) {
      std::tm tm{};
      if (std::sscanf(line.c_str() + 13, "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                      &tm.tm_hour, &tm.tm_min, &tm.tm_sec) == 6) {
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        if (t != static_cast<std::time_t>(-1)) info.deleted = static_cast<double>(t);
      }
    }
  }
  if (info.orig_path.empty()) return std::nullopt;
  return info;
}

// The Trash and the Trash name an id stands for, only when it names an item
// directly inside the files/ folder of one of the user's Trash folders.
std::optional<std::pair<TrashDir, std::string>> resolve_id(const std::vector<TrashDir>& dirs,
                                                           const std::string& id) {
  const fs::path p = path_from_utf8(id);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == ".." || p.parent_path().filename() != "files")
    return std::nullopt;
  for (const TrashDir& t : dirs)
    if (p.parent_path().parent_path() == t.dir) return std::make_pair(t, name);
  return std::nullopt;
}

std::string gio_reason(GError* err) {
  std::string reason = err && err->message ? err->message : "";
  if (err && err->domain == G_IO_ERROR) {
    if (err->code == G_IO_ERROR_PERMISSION_DENIED)
      reason = refusal_text(Refusal::access_denied, reason);
    else if (err->code == G_IO_ERROR_NOT_FOUND)
      reason = refusal_text(Refusal::not_found, reason);
    else if (err->code == G_IO_ERROR_EXISTS)
      reason = NAME_TAKEN_MESSAGE;
  }
  if (err) g_error_free(err);
  return reason;
}

// Moves one item out of the Trash to `target`, never over anything.
std::string move_back(const fs::path& from, const fs::path& target) {
  GFile* src = g_file_new_for_path(from.c_str());
  GFile* dst = g_file_new_for_path(target.c_str());
  GError* err = nullptr;
  const bool ok = g_file_move(
      src, dst,
      static_cast<GFileCopyFlags>(G_FILE_COPY_NOFOLLOW_SYMLINKS | G_FILE_COPY_ALL_METADATA),
      nullptr, nullptr, nullptr, &err);
  g_object_unref(src);
  g_object_unref(dst);
  return ok ? "" : gio_reason(err);
}

}  // namespace

std::vector<TrashItem> list_trash() {
  std::vector<TrashItem> out;
  for (const TrashDir& t : trash_dirs()) {
    std::error_code ec;
    fs::directory_iterator it(t.dir / "files", ec);
    if (ec)
      throw std::runtime_error("ごみ箱を読み取れませんでした（" + system_error_text(ec) + "）");
    for (const fs::directory_entry& e : it) {
      const std::string name = e.path().filename().string();
      // An item without its record cannot be put back: the Trash itself hides it too.
      const std::optional<Info> info = read_info(t, name);
      if (!info) continue;
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) != 0) continue;
      TrashItem item;
      item.id = path_to_utf8(e.path());
      item.name = path_to_utf8(path_from_utf8(info->orig_path).filename());
      if (item.name.empty()) item.name = name;
      item.orig_path = info->orig_path;
      item.deleted = info->deleted;
      item.dir = S_ISDIR(st.st_mode);
      if (!item.dir) item.size = static_cast<std::uint64_t>(st.st_size);
      out.push_back(std::move(item));
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const TrashItem& a, const TrashItem& b) {
    return a.deleted.value_or(0) > b.deleted.value_or(0);
  });
  return out;
}

RestoreReport restore_from_trash(const std::vector<std::string>& ids, const std::string& same) {
  RestoreReport out;
  const std::vector<TrashDir> dirs = trash_dirs();
  struct Job {
    fs::path from;
    fs::path info;
    fs::path orig;
  };
  std::vector<Job> jobs;
  for (const std::string& id : ids) {
    const std::string shown = path_to_utf8(path_from_utf8(id).filename());
    const auto where = resolve_id(dirs, id);
    const auto info = where ? read_info(where->first, where->second) : std::nullopt;
    if (!where || !info || !exists_no_follow(path_from_utf8(id))) {
      out.errors.push_back(shown + ": ごみ箱にその項目がありません");
      continue;
    }
    jobs.push_back({path_from_utf8(id), where->first.dir / "info" / (where->second + ".trashinfo"),
                    path_from_utf8(info->orig_path)});
  }
  if (same.empty()) {
    for (const Job& j : jobs)
      if (exists_no_follow(j.orig)) out.clashes.push_back(path_to_utf8(j.orig.filename()));
    if (!out.clashes.empty()) return out;
  }

  for (const Job& j : jobs) {
    const std::string shown = path_to_utf8(j.orig.filename());
    std::error_code ec;
    // An original folder that is gone is made again, as the desktop's Trash does.
    fs::create_directories(j.orig.parent_path(), ec);
    if (ec) {
      out.errors.push_back(shown + ": 元のフォルダを作れませんでした（" + system_error_text(ec) +
                           "）");
      continue;
    }
    fs::path target = j.orig;
    if (exists_no_follow(target)) {
      if (same == "rename") {
        target = path_from_utf8(
            unique_name(path_to_utf8(j.orig.parent_path()), path_to_utf8(j.orig.filename())));
      } else if (same == "overwrite") {
        try {
          to_recycle_bin({path_to_utf8(target)});
        } catch (const std::exception& e) {
          out.errors.push_back(shown + ": " + e.what());
          continue;
        }
      }
    }
    if (const std::string reason = move_back(j.from, target); !reason.empty()) {
      out.errors.push_back(shown + ": " + reason);
      continue;
    }
    // A record left behind is harmless: the listing skips a record without its
    // item, and the next item of that name gets another Trash name.
    ::unlink(j.info.c_str());
    ++out.done;
    out.placed.push_back(path_to_utf8(target));
  }
  return out;
}

std::string empty_trash() {
  std::vector<std::string> stayed;
  std::string first_reason;
  for (const TrashDir& t : trash_dirs()) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(t.dir / "files", ec)) {
      const std::string reason = remove_item_tree(path_to_utf8(e.path()));
      if (reason.empty()) continue;
      if (first_reason.empty()) first_reason = reason;
      stayed.push_back(e.path().filename().string());
    }
    if (ec) {
      if (first_reason.empty()) first_reason = system_error_text(ec);
      stayed.push_back(path_to_utf8(t.dir));
      continue;
    }
    // Records whose items are gone go with them; the size cache would only be stale.
    for (const fs::directory_entry& e : fs::directory_iterator(t.dir / "info", ec)) {
      const fs::path item = t.dir / "files" / e.path().stem();
      if (e.path().extension() == ".trashinfo" && !exists_no_follow(item) &&
          ::unlink(e.path().c_str()) != 0 && first_reason.empty())
        first_reason = std::generic_category().message(errno);
    }
    if (::unlink((t.dir / "directorysizes").c_str()) != 0 && errno != ENOENT &&
        first_reason.empty())
      first_reason = std::generic_category().message(errno);
  }
  if (stayed.empty() && first_reason.empty()) return "";
  std::string message = "ごみ箱を空にできませんでした（" + first_reason + "）";
  if (!stayed.empty()) {
    message += "\n残った項目：";
    for (size_t i = 0; i < stayed.size(); ++i) message += (i ? "、" : "") + stayed[i];
  }
  return message;
}

}  // namespace zelmo
