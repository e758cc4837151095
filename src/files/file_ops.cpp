#include "files/file_ops.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/file_io.h"
#include "common/text.h"
#include "files/file_entry.h"
#include "files/file_ops_platform.h"
#include "files/op_progress.h"
#include "files/recycle_bin.h"
#include "files/transfer.h"

namespace zelmo {

const char* const BAD_NAME_MESSAGE = "使えない文字が入っています（\\ / : * ? \" < > |）";
const char* const DOT_NAME_MESSAGE = "「.」と「..」は名前に使えません";
const char* const NAME_TAKEN_MESSAGE = "同じ名前のものがすでにあります";
const char* const INTO_ITSELF_MESSAGE = "フォルダを自分の中へは入れられません";
const char* const NO_PATH_MESSAGE = "場所が指定されていません";

namespace {

namespace fs = std::filesystem;

// Pasting "/a/b/c" over "/a/b" would first send the item itself to the Trash.
const char* const INSIDE_OLD_MESSAGE = "置き換える先のフォルダの中にあるため置き換えられません";

[[noreturn]] void fail(const std::error_code& ec) { throw std::runtime_error(error_text(ec)); }

void refuse_unless_full(const std::string& path) {
  if (const auto why = path_refusal(path, NATIVE_PATH_STYLE)) throw std::runtime_error(*why);
}

fs::path native(const std::string& utf8) { return path_from_utf8(utf8); }

// A dangling link still takes up its name.
bool entry_exists(const fs::path& p) { return entry_kind(p) != EntryKind::missing; }

// Where a folder used as a destination really is, every link resolved; the
// spelling itself when it cannot be resolved.
std::string real_text(const std::string& path) {
  const std::optional<fs::path> real = real_path(native(path));
  return real ? path_to_utf8(*real) : normal_form(path, NATIVE_PATH_STYLE);
}

// Where an entry really is, the entry itself not followed.
std::string real_entry_text(const std::string& path) {
  const std::optional<fs::path> real = real_entry_path(native(path));
  return real ? path_to_utf8(*real) : normal_form(path, NATIVE_PATH_STYLE);
}

// The item already lies in `dest`: its folder and `dest` are one folder, by
// identity, whatever links lead there (by spelling only when either folder
// cannot be looked at); or the entry of its name there is the item itself,
// reached another way (a bind mount, a second name of the same file).
bool lies_in(const std::string& item, const std::string& dest) {
  const PathStyle style = NATIVE_PATH_STYLE;
  const std::string parent = parent_of(item, style);
  if (parent.empty()) return false;
  const auto a = file_identity(native(parent), Follow::links);
  const auto b = file_identity(native(dest), Follow::links);
  if (!a || !b) return same_path(parent, dest, style);
  if (*a == *b) return true;
  const auto self = file_identity(native(item), Follow::never);
  return self && self == file_identity(native(join_path(dest, base_name(item, style), style)),
                                       Follow::never);
}

void place(const fs::path& src, const fs::path& target, bool move) {
  if (move)
    move_item(src, target);
  else
    copy_item(src, target);
}

std::string normal_mode(const std::string& mode) { return mode == "move" ? "move" : "copy"; }

// The merge's view of the source tree, parents before children, relative to
// the source: real folders to make, and files and links to transfer.
struct MergePlan {
  std::vector<fs::path> folders;
  std::vector<fs::path> files;
  std::vector<std::string> old_items;
};

MergePlan plan_merge(const fs::path& s, const fs::path& d) {
  const PathStyle style = NATIVE_PATH_STYLE;
  MergePlan plan;
  // An entry reached through an old item (a link to a folder in the target)
  // goes with that item and must not be sent to the Trash a second time.
  auto inside_old = [&](const std::string& p) {
    for (const std::string& old : plan.old_items)
      if (is_same_or_inside(p, old, style)) return true;
    return false;
  };
  std::vector<fs::path> unread = {fs::path()};
  while (!unread.empty()) {
    const fs::path rel = unread.back();
    unread.pop_back();
    std::error_code ec;
    const std::vector<fs::path> entries = folder_entries(s / rel, ec);
    // Subfolders that cannot be read are passed over; the top must be read.
    if (ec) {
      if (rel.empty()) fail(ec);
      continue;
    }
    for (const fs::path& entry : entries) {
      const fs::path child = rel / entry.filename();
      const bool is_folder = entry_kind(s / child) == EntryKind::folder;
      const EntryKind there = entry_kind(d / child);
      const bool in_way = is_folder ? there != EntryKind::missing && there != EntryKind::folder
                                    : there != EntryKind::missing;
      const std::string cp = path_to_utf8(d / child);
      if (in_way && !inside_old(cp)) plan.old_items.push_back(cp);
      if (is_folder) {
        plan.folders.push_back(child);
        unread.push_back(child);
      } else {
        plan.files.push_back(child);
      }
    }
  }
  return plan;
}

// The source's modification time is the folder's own after a copy, and new
// folders take the source folder's mode once they are full.
void keep_made_folder_details(const fs::path& s, const fs::path& d, const MergePlan& plan,
                              const std::vector<bool>& made) {
  for (std::size_t i = plan.folders.size(); i-- > 0;)
    if (made[i]) keep_folder_details(s / plan.folders[i], d / plan.folders[i]);
}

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

std::optional<std::string> path_refusal(std::string_view path, PathStyle style) {
  if (path.empty()) return std::string(NO_PATH_MESSAGE);
  if (!is_absolute(path, style)) return "フルパスではありません（" + std::string(path) + "）";
  return std::nullopt;
}

std::string unique_name(const std::string& dst_dir, const std::string& name) {
  const fs::path dir = native(dst_dir);
  const EntryKind kind = entry_kind(dir / native(name));
  if (kind == EntryKind::missing) return join_path(dst_dir, name, NATIVE_PATH_STYLE);
  const bool folder = kind == EntryKind::folder;
  for (int n = 2;; ++n) {
    const std::string candidate = numbered_name(name, n, folder);
    if (!entry_exists(dir / native(candidate)))
      return join_path(dst_dir, candidate, NATIVE_PATH_STYLE);
  }
}

int merge_folder(const std::string& src, const std::string& dst, const std::string& mode) {
  const PathStyle style = NATIVE_PATH_STYLE;
  refuse_unless_full(src);
  refuse_unless_full(dst);
  // Decided on where the folders really are: a link can make "/b/same/proj"
  // the very folder "/a/proj", whose files would go to the Trash as old ones.
  const std::string real_src = real_text(src);
  const std::string real_dst = real_text(dst);
  // A bind mount shows one folder at two real paths; only its identity tells.
  if (same_folder(native(src), native(dst)) || is_same_or_inside(real_dst, real_src, style))
    throw std::runtime_error(INTO_ITSELF_MESSAGE);
  if (is_same_or_inside(real_src, real_dst, style)) throw std::runtime_error(INSIDE_OLD_MESSAGE);
  const bool move = normal_mode(mode) == "move";
  const fs::path s = native(normal_form(src, style));
  const fs::path d = native(normal_form(dst, style));

  const MergePlan plan = plan_merge(s, d);
  if (!plan.old_items.empty()) to_recycle_bin(plan.old_items);

  std::vector<bool> made(plan.folders.size(), false);
  std::error_code ec;
  for (std::size_t i = 0; i < plan.folders.size(); ++i) {
    // Parents come before their children, so each folder's parent is there.
    const EntryKind there = entry_kind(d / plan.folders[i]);
    made[i] = there == EntryKind::missing;
    if (made[i] ? !create_folder(d / plan.folders[i], ec) : there != EntryKind::folder)
      fail(ec ? ec : std::make_error_code(std::errc::not_a_directory));
  }
  if (move) {
    // Copies across file systems are all made before any source goes, so a
    // failure part-way takes them back and leaves the source as it was.
    DeferredMoves moves;
    try {
      for (const fs::path& rel : plan.files) moves.move(s / rel, d / rel);
      moves.place();
    } catch (...) {
      moves.abandon();
      for (std::size_t i = plan.folders.size(); i-- > 0;)
        if (made[i]) (void)remove_entry(d / plan.folders[i], ec);  // best effort
      throw;
    }
    moves.finish();
  } else {
    std::vector<std::pair<fs::path, fs::path>> transfers;
    for (const fs::path& rel : plan.files) transfers.emplace_back(s / rel, d / rel);
    copy_entries(transfers);
  }
  keep_made_folder_details(s, d, plan, made);

  if (move) {
    // Only empty folders go; anything left behind (an unreadable folder)
    // keeps its parents, without an error.
    for (std::size_t i = plan.folders.size(); i-- > 0;) (void)remove_entry(s / plan.folders[i], ec);
    (void)remove_entry(s, ec);
  }
  return static_cast<int>(plan.old_items.size());
}

std::vector<std::string> paste_conflicts(const std::vector<std::string>& paths,
                                         const std::string& dest) {
  std::vector<std::string> out;
  if (path_refusal(dest, NATIVE_PATH_STYLE)) return out;
  for (const std::string& item : paths) {
    if (path_refusal(item, NATIVE_PATH_STYLE) || lies_in(item, dest)) continue;
    const std::string name = base_name(item, NATIVE_PATH_STYLE);
    if (!name.empty() && entry_exists(native(join_path(dest, name, NATIVE_PATH_STYLE))))
      out.push_back(name);
  }
  return out;
}

PasteReport paste(const AppContext& ctx, const std::vector<std::string>& paths,
                  const std::string& dest, const std::string& mode, const std::string& same) {
  const PathStyle style = NATIVE_PATH_STYLE;
  const std::string how = normal_mode(mode);
  const bool move = how == "move";
  const bool overwrite = same == "overwrite";
  const std::optional<std::string> dest_refused = path_refusal(dest, style);
  const std::string real_dest = dest_refused ? "" : real_text(dest);
  int done = 0;
  std::vector<std::string> errors;
  std::vector<std::string> placed;
  bool cancelled = false;
  OpProgress* op = current_op();
  if (op) op->set_items_total(static_cast<std::int64_t>(paths.size()));
  for (const std::string& item : paths) {
    const std::string name = base_name(item, style);
    if (op && op->cancelled()) {
      cancelled = true;
      break;
    }
    if (op) op->item_started(name);
    try {
      if (dest_refused) throw std::runtime_error(*dest_refused);
      refuse_unless_full(item);
      const bool here = lies_in(item, dest);
      if (move && here) {
        if (op) op->item_done();
        continue;
      }
      const fs::path src = native(item);
      std::error_code ec;
      const EntryKind kind = entry_kind(src, ec);
      if (kind == EntryKind::missing)
        fail(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
      // A link is copied as a link, so only a real folder can be pasted into
      // itself.
      const bool folder = kind == EntryKind::folder;
      const std::string real_item = real_entry_text(item);
      if (folder && is_same_or_inside(real_dest, real_item, style))
        throw std::runtime_error(INTO_ITSELF_MESSAGE);

      const std::string target = join_path(dest, name, style);
      const EntryKind old = entry_kind(native(target));
      if (overwrite && !here && old != EntryKind::missing) {
        if (is_same_or_inside(real_item, real_entry_text(target), style))
          throw std::runtime_error(INSIDE_OLD_MESSAGE);
        if (folder && old == EntryKind::folder) {
          merge_folder(item, target, how);
        } else {
          // Throws when the Trash refuses, before anything is placed.
          to_recycle_bin({target});
          place(src, native(target), move);
        }
        placed.push_back(target);
      } else {
        const std::string fresh = unique_name(dest, name);
        place(src, native(fresh), move);
        placed.push_back(fresh);
      }
      ++done;
      if (op) op->item_done();
    } catch (const OpCancelled&) {
      cancelled = true;
      break;
    } catch (const std::exception& e) {
      errors.push_back(name + ": " + e.what());
      if (op) op->item_done();
    }
  }
  std::string line = "[" + how + "/" + (overwrite ? "overwrite" : "rename") + "] " +
                     std::to_string(done) + "件 → " + dest;
  if (!errors.empty()) line += " 失敗 " + std::to_string(errors.size()) + "件";
  if (cancelled) line += " 中止";
  ctx.log(line);
  return {done, std::move(errors), std::move(placed), cancelled};
}

Status delete_items(const AppContext& ctx, const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (const auto why = path_refusal(path, NATIVE_PATH_STYLE))
      return Status::failure(Status::Kind::invalid, *why);
  std::string error = trash_items(ctx, paths);
  if (error.empty()) return {};
  return Status::failure(Status::Kind::failed, std::move(error));
}

std::string rename_item(const std::string& path, const std::string& new_name) {
  if (const auto why = path_refusal(path, NATIVE_PATH_STYLE)) return *why;
  const std::optional<std::string> name = checked_new_name(new_name);
  if (!name) return BAD_NAME_MESSAGE;
  if (*name == "." || *name == "..") return DOT_NAME_MESSAGE;
  const PathStyle style = NATIVE_PATH_STYLE;
  const std::string folder = parent_of(path, style);
  if (folder.empty()) return "この項目の名前は変えられません";
  const std::string target = join_path(folder, *name, style);
  std::error_code ec;
  if (same_path(target, path, style)) {
    // Only the case of the letters changes (Windows), or nothing at all.
    fs::rename(native(path), native(target), ec);
    return ec ? error_text(ec) : "";
  }
  if (entry_exists(native(target))) {
    // On a file system that ignores case the new spelling finds the item
    // itself; a second name of the same file (a hard link) is another item.
    const auto self = file_identity(native(path), Follow::never);
    const bool case_only = to_lower(base_name(path, style)) == to_lower(*name);
    if (!case_only || !self || self != file_identity(native(target), Follow::never))
      return NAME_TAKEN_MESSAGE;
    fs::rename(native(path), native(target), ec);
    return ec ? error_text(ec) : "";
  }
  if (rename_no_replace(native(path), native(target), ec)) return "";
  return ec == std::errc::file_exists ? NAME_TAKEN_MESSAGE : error_text(ec);
}

std::string make_folder(const std::string& folder, const std::string& name) {
  if (const auto why = path_refusal(folder, NATIVE_PATH_STYLE)) return *why;
  const std::optional<std::string> checked = checked_new_name(name);
  if (!checked) return BAD_NAME_MESSAGE;
  if (*checked == "." || *checked == "..") return DOT_NAME_MESSAGE;
  std::error_code ec;
  if (create_folder(native(join_path(folder, *checked, NATIVE_PATH_STYLE)), ec)) return "";
  if (ec == std::errc::file_exists) return NAME_TAKEN_MESSAGE;
  return error_text(ec);
}

}  // namespace zelmo
