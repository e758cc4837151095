#include "files/file_ops.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/file_io.h"
#include "common/text.h"
#include "files/file_ops_platform.h"
#include "files/recycle_bin.h"

namespace zelmo {

const char* const BAD_NAME_MESSAGE = "使えない文字が入っています（\\ / : * ? \" < > |）";
const char* const NAME_TAKEN_MESSAGE = "同じ名前のものがすでにあります";
const char* const INTO_ITSELF_MESSAGE = "フォルダを自分の中へは入れられません";

namespace {

namespace fs = std::filesystem;

// Pasting "/a/b/c" over "/a/b" would first send the item itself to the Trash.
const char* const INSIDE_OLD_MESSAGE = "置き換える先のフォルダの中にあるため置き換えられません";

[[noreturn]] void fail(const std::error_code& ec) { throw std::runtime_error(ec.message()); }

fs::path native(const std::string& utf8) { return path_from_utf8(utf8); }

// The entry itself, a symbolic link not followed: a dangling link still takes
// up its name.
fs::file_status entry_status(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec);
}

bool entry_exists(const fs::path& p) { return fs::exists(entry_status(p)); }

void copy_file_keeping(const fs::path& src, const fs::path& dst, fs::perms perms) {
  std::error_code ec;
  if (!fs::copy_file(src, dst, fs::copy_options::none, ec))
    fail(ec ? ec : std::make_error_code(std::errc::file_exists));
  const fs::file_time_type time = fs::last_write_time(src, ec);
  if (ec) fail(ec);
  // Windows copies the read-only attribute along and then refuses new times,
  // so the copy is writable while its time is set and gets the mode last.
  fs::permissions(dst, fs::perms::owner_write, fs::perm_options::add, ec);
  fs::last_write_time(dst, time, ec);
  if (ec) fail(ec);
  fs::permissions(dst, perms, fs::perm_options::replace, ec);
  if (ec) fail(ec);
}

// A folder's time and mode are taken over once it is filled: adding entries
// changes the time, and a read-only folder could not be filled. Best effort,
// since not every file system keeps folder times.
void keep_folder_details(const fs::path& src, const fs::path& dst, fs::perms perms) {
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(src, ec);
  if (!ec) fs::last_write_time(dst, time, ec);
  fs::permissions(dst, perms, fs::perm_options::replace, ec);
}

// Copies one entry with its whole tree; symbolic links are copied as links
// and never followed. Throws on the first failure.
void copy_entry(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(src, ec);
  if (ec) fail(ec);
  if (fs::is_symlink(st)) {
    fs::copy_symlink(src, dst, ec);
    if (ec) fail(ec);
  } else if (fs::is_directory(st)) {
    if (!fs::create_directory(dst, ec)) fail(ec ? ec : std::make_error_code(std::errc::file_exists));
    fs::directory_iterator it(src, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
      copy_entry(it->path(), dst / it->path().filename());
    if (ec) fail(ec);
    keep_folder_details(src, dst, st.permissions());
  } else if (fs::is_regular_file(st)) {
    copy_file_keeping(src, dst, st.permissions());
  } else {
    throw std::runtime_error("この種類の項目はコピーできません");
  }
}

// Removes the copy a move across file systems made before it failed: the
// source stays where it was, so the half-made copy is nobody's data.
void discard_partial_copy(const fs::path& dst) {
  std::error_code ec;
  if (fs::is_directory(entry_status(dst))) {
    for (auto it = fs::recursive_directory_iterator(dst, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(dst, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dst, ec);
}

void copy_or_discard(const fs::path& src, const fs::path& dst) {
  try {
    copy_entry(src, dst);
  } catch (...) {
    discard_partial_copy(dst);
    throw;
  }
}

// Puts `src` at `target`, which must be free: renamed within a file system,
// copied and then removed across file systems, or copied.
void place(const fs::path& src, const fs::path& target, bool move) {
  if (!move) {
    // A copy that fails part-way leaves what it copied, for the user to see.
    copy_entry(src, target);
    return;
  }
  std::error_code ec;
  if (rename_no_replace(src, target, ec)) return;
  if (ec != std::errc::cross_device_link) fail(ec);
  copy_or_discard(src, target);
  fs::remove_all(src, ec);
  if (ec) throw std::runtime_error("移動先へコピーしましたが、元を消せませんでした（" + ec.message() + "）");
}

std::string normal_mode(const std::string& mode) { return mode == "move" ? "move" : "copy"; }

}  // namespace

std::string numbered_name(std::string_view name, int n, bool is_folder) {
  std::string_view stem = name;
  std::string_view ext;
  if (!is_folder) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot != 0) {
      stem = name.substr(0, dot);
      ext = name.substr(dot);
    }
  }
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(ext);
}

bool is_same_or_inside(std::string_view path, std::string_view folder, PathStyle style) {
  const std::string key = compare_key(path, style);
  std::string prefix = compare_key(folder, style);
  if (prefix.empty() || key.empty()) return false;
  if (key == prefix) return true;
  if (!is_separator(prefix.back(), style)) prefix += preferred_separator(style);
  return starts_with(key, prefix);
}

bool is_in_folder(std::string_view item, std::string_view dest, PathStyle style) {
  const std::string parent = parent_of(item, style);
  return !parent.empty() && same_path(parent, dest, style);
}

std::optional<std::string> checked_new_name(std::string_view name) {
  std::string t = trim(name);
  if (t.empty() || t.find_first_of("\\/:*?\"<>|") != std::string::npos) return std::nullopt;
  return t;
}

std::string unique_name(const std::string& dst_dir, const std::string& name) {
  const fs::path dir = native(dst_dir);
  const fs::file_status st = entry_status(dir / native(name));
  if (!fs::exists(st)) return join_path(dst_dir, name, NATIVE_PATH_STYLE);
  const bool folder = fs::is_directory(st);
  for (int n = 2;; ++n) {
    const std::string candidate = numbered_name(name, n, folder);
    if (!entry_exists(dir / native(candidate))) return join_path(dst_dir, candidate, NATIVE_PATH_STYLE);
  }
}

int merge_folder(const std::string& src, const std::string& dst, const std::string& mode) {
  const PathStyle style = NATIVE_PATH_STYLE;
  if (is_same_or_inside(dst, src, style)) throw std::runtime_error(INTO_ITSELF_MESSAGE);
  if (is_same_or_inside(src, dst, style)) throw std::runtime_error(INSIDE_OLD_MESSAGE);
  const bool move = normal_mode(mode) == "move";
  const fs::path s = native(normal_form(src, style));
  const fs::path d = native(normal_form(dst, style));

  std::vector<fs::path> folders;  // relative, parents before children
  std::vector<fs::path> files;    // relative; links count as files
  std::vector<std::string> old_items;
  // An entry reached through an old item (a link to a folder in the target)
  // goes with that item and must not be sent to the Trash a second time.
  auto inside_old = [&](const std::string& p) {
    for (const std::string& old : old_items)
      if (is_same_or_inside(p, old, style)) return true;
    return false;
  };

  std::error_code ec;
  fs::recursive_directory_iterator it(s, fs::directory_options::skip_permission_denied, ec);
  if (ec) fail(ec);
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) fail(ec);
    const fs::path rel = it->path().lexically_relative(s);
    const fs::path counterpart = d / rel;
    const fs::file_status cst = entry_status(counterpart);
    const std::string cp = path_to_utf8(counterpart);
    std::error_code type_ec;
    const bool is_folder = it->is_directory(type_ec) && !it->is_symlink(type_ec);
    const bool in_way = is_folder ? fs::exists(cst) && !fs::is_directory(cst) : fs::exists(cst);
    if (in_way && !inside_old(cp)) old_items.push_back(cp);
    (is_folder ? folders : files).push_back(rel);
  }
  if (ec) fail(ec);

  if (!old_items.empty()) to_recycle_bin(old_items);

  std::vector<bool> made(folders.size(), false);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    made[i] = !entry_exists(d / folders[i]);
    fs::create_directories(d / folders[i], ec);
    if (ec) fail(ec);
  }
  for (const fs::path& rel : files) place(s / rel, d / rel, move);
  // Folders we made take the source folder's time and mode once they are full.
  for (std::size_t i = folders.size(); i-- > 0;)
    if (made[i]) keep_folder_details(s / folders[i], d / folders[i], entry_status(s / folders[i]).permissions());

  if (move) {
    // Only empty folders go; anything left behind (an unreadable folder)
    // keeps its parents, without an error.
    for (std::size_t i = folders.size(); i-- > 0;) fs::remove(s / folders[i], ec);
    fs::remove(s, ec);
  }
  return static_cast<int>(old_items.size());
}

json paste_conflicts(const std::vector<std::string>& paths, const std::string& dest) {
  json out = json::array();
  for (const std::string& item : paths) {
    if (is_in_folder(item, dest, NATIVE_PATH_STYLE)) continue;
    const std::string name = base_name(item, NATIVE_PATH_STYLE);
    if (!name.empty() && entry_exists(native(join_path(dest, name, NATIVE_PATH_STYLE))))
      out.push_back(name);
  }
  return out;
}

json paste(const AppContext& ctx, const std::vector<std::string>& paths, const std::string& dest,
           const std::string& mode, const std::string& same) {
  const PathStyle style = NATIVE_PATH_STYLE;
  const std::string how = normal_mode(mode);
  const bool move = how == "move";
  const bool overwrite = same == "overwrite";
  int done = 0;
  json errors = json::array();
  for (const std::string& item : paths) {
    const std::string name = base_name(item, style);
    try {
      const bool here = is_in_folder(item, dest, style);
      if (move && here) continue;
      const fs::path src = native(item);
      std::error_code ec;
      const fs::file_status st = fs::symlink_status(src, ec);
      if (!fs::exists(st)) fail(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
      const bool folder = fs::is_directory(st);
      if (folder && is_same_or_inside(dest, item, style)) throw std::runtime_error(INTO_ITSELF_MESSAGE);

      const std::string target = join_path(dest, name, style);
      const fs::file_status old = entry_status(native(target));
      if (overwrite && !here && fs::exists(old)) {
        if (is_same_or_inside(item, target, style)) throw std::runtime_error(INSIDE_OLD_MESSAGE);
        if (folder && fs::is_directory(old)) {
          merge_folder(item, target, how);
        } else {
          // Throws when the Trash refuses, before anything is placed.
          to_recycle_bin({target});
          place(src, native(target), move);
        }
      } else {
        place(src, native(unique_name(dest, name)), move);
      }
      ++done;
    } catch (const std::exception& e) {
      errors.push_back(name + ": " + e.what());
    }
  }
  std::string line = "[" + how + "/" + (overwrite ? "overwrite" : "rename") + "] " +
                     std::to_string(done) + "件 → " + dest;
  if (!errors.empty()) line += " 失敗 " + std::to_string(errors.size()) + "件";
  ctx.log(line);
  return json{{"done", done}, {"errors", errors}};
}

std::string delete_items(const AppContext& ctx, const std::vector<std::string>& paths) {
  return trash_items(ctx, paths);
}

std::string rename_item(const std::string& path, const std::string& new_name) {
  const std::optional<std::string> name = checked_new_name(new_name);
  if (!name) return BAD_NAME_MESSAGE;
  const PathStyle style = NATIVE_PATH_STYLE;
  const std::string folder = parent_of(path, style);
  if (folder.empty()) return "この項目の名前は変えられません";
  const std::string target = join_path(folder, *name, style);
  std::error_code ec;
  if (same_path(target, path, style)) {
    // Only the case of the letters changes (Windows), or nothing at all.
    fs::rename(native(path), native(target), ec);
    return ec ? ec.message() : "";
  }
  if (entry_exists(native(target))) return NAME_TAKEN_MESSAGE;
  if (rename_no_replace(native(path), native(target), ec)) return "";
  return ec == std::errc::file_exists ? NAME_TAKEN_MESSAGE : ec.message();
}

std::string make_folder(const std::string& folder, const std::string& name) {
  const std::optional<std::string> checked = checked_new_name(name);
  if (!checked) return BAD_NAME_MESSAGE;
  std::error_code ec;
  if (fs::create_directory(native(join_path(folder, *checked, NATIVE_PATH_STYLE)), ec)) return "";
  // create_directory answers false without an error for an existing folder.
  if (!ec || ec == std::errc::file_exists) return NAME_TAKEN_MESSAGE;
  return ec.message();
}

}  // namespace zelmo
