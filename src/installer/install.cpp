/*
 * Copies a payload tree into a target folder and takes it out again. An install first refuses a
 * missing payload or a running program and sweeps the files set aside by earlier runs. It then
 * makes the folders and sends each payload file either to keep_protected or to put_file, and ends
 * with stale pages and shortcuts. An uninstall walks the same payload to learn which files are the
 * program's, so a user's own files stay. Calls that tests replace go through InstallSystem, and
 * problems that need not stop the run are only reported through `say`.
 */
#include "installer/install.h"

#include <algorithm>
#include <regex>
#include <system_error>

#include "common/clock.h"
#include "common/error_text.h"
#include "common/file_io.h"
#include "common/text.h"
#include "installer/file_replace.h"
#include "installer/installer_names.h"
#include "installer/installer_platform.h"
#include "installer/settings_merge.h"

namespace zelmo::installer {

namespace fs = std::filesystem;

// The members share their names with the free functions, so the `installer::` qualifier is needed:
// unqualified, `in_use(in_use)` would initialise the member from itself.
InstallSystem::InstallSystem()
    : in_use(installer::in_use),
      special_folder(installer::special_folder),
      make_shortcut(installer::make_shortcut),
      copy_replacing(installer::copy_replacing),
      stamp(local_stamp) {}

std::string local_stamp() { return local_time_text("%Y%m%d_%H%M%S"); }

// The pattern is compiled once, on the first call. regex_search accepts a match anywhere in the
// name, so whatever ties it to the end of the name has to be in OLD_RE itself. Names built by
// set_aside must keep matching it, or sweep_old would no longer find them.
bool is_set_aside_name(std::string_view name) {
  static const std::regex re(std::string(OLD_RE), std::regex::ECMAScript | std::regex::icase);
  return std::regex_search(std::string(name), re);
}

bool is_stale_page_name(std::string_view name) {
  static const std::regex re(std::string(STALE_HTML), std::regex::ECMAScript | std::regex::icase);
  return std::regex_search(std::string(name), re);
}

namespace {

// printf-style filling of the messages: each "%s" or "%d" in turn.
std::string fill(std::string_view pattern, std::initializer_list<std::string> values) {
  // Inserted values are not scanned again, so a path that contains "%d" does no harm: "%s (%d)"
  // filled with "a%d" and "3" gives "a%d (3)".
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A percent sign before another character, at the end of the pattern or after the last value
    // falls through and is copied as it stands.
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == 's' || pattern[i + 1] == 'd') && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string name_of(const fs::path& p) { return path_to_utf8(p.filename()); }

// Exact spelling, used by the install: a payload file that differs only in case is overwritten
// like any other.
bool is_protected(std::string_view name) {
  return std::find(PROTECTED.begin(), PROTECTED.end(), name) != PROTECTED.end();
}

// The uninstall's wider test, where a match means that the file is not deleted.
bool is_protected_ignoring_case(std::string_view name) {
  return std::any_of(PROTECTED.begin(), PROTECTED.end(),
                     [&](std::string_view p) { return iequals(p, name); });
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Unlike is_file this is also true for a folder. An error counts as absent.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// The entries of one folder in name order; empty when it cannot be listed.
std::vector<fs::directory_entry> sorted_entries(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::directory_entry> out;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  // A read error midway ends the listing with the entries found so far and leaves `ec` set for the
  // caller to judge.
  for (const auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    out.push_back(*it);
  }
  // Directory iteration has no defined order; sorting makes the copy order and the reports
  // repeatable.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return out;
}

// Every file of the tree with its path relative to the root, a folder's files
// before its subfolders', and the folders (relative) in the same order.
struct Tree {
  std::vector<fs::path> folders;  // "" for the root itself
  std::vector<fs::path> files;
};

// Subfolders are gathered during the loop and entered only after it, which puts a folder's own
// files first. A root holding b.txt and a/c.txt gives the folders "" and "a" and the files b.txt,
// then a/c.txt. Entries that are neither folder nor regular file are passed over.
void walk(const fs::path& root, const fs::path& rel, Tree& out) {
  out.folders.push_back(rel);
  std::error_code ec;
  std::vector<fs::path> subfolders;
  for (const auto& e : sorted_entries(root / rel, ec)) {
    std::error_code kind_ec;
    if (e.is_directory(kind_ec))
      subfolders.push_back(rel / e.path().filename());
    else if (e.is_regular_file(kind_ec))
      out.files.push_back(rel / e.path().filename());
  }
  for (const fs::path& sub : subfolders) walk(root, sub, out);
}

Tree walk_tree(const fs::path& root) {
  Tree out;
  walk(root, fs::path(), out);
  return out;
}

const char* const HELD_MESSAGE =
    "上書きできませんでした（別のプロセスが使用中）:\n  %s\n"
    "ゼルモの窓をすべて閉じ、タスクマネージャーに %s が残っていないことを確かめてから、"
    "もう一度［インストール］を押してください。\n（%s）";

// The one protected file that exists: kept, with the distributed copy beside
// it and, for the program's settings, the new keys merged in.
void keep_protected(const fs::path& src, const fs::path& target, const Say& say,
                    const InstallSystem& sys, std::vector<std::string>& merged) {
  const std::string name = name_of(target);
  say(fill("　既存を残す: %s", {name}));
  // Logs, databases and other protected files that are not .ini files are simply left alone, with
  // no distributed copy beside them.
  if (!ends_with(to_lower(name), ".ini")) return;
  fs::path beside = target;
  beside += path_from_utf8(".配布時");
  try {
    // This is the free function, not `sys.copy_replacing`, so a test that replaces the latter does
    // not affect this copy.
    copy_replacing(src, beside);
    say(fill("　　配布時の %s は %s.配布時 として隣に置きました", {name, name}));
  } catch (const std::exception&) {
    // The user's file stays as it is; only the reference copy is missing.
  }
  // Other protected .ini files get the reference copy only; new keys are never written into them.
  if (name != MERGE_INI) return;
  try {
    std::vector<std::string> sections(MERGE_SECTIONS.begin(), MERGE_SECTIONS.end());
    // A stamp is taken for every merge attempt, even when no key turns out to be missing.
    std::vector<std::string> added = merge_new_keys(src, target, sections, sys.stamp());
    if (added.empty()) {
      say(fill("　　%s に足りない設定項目はありません", {name}));
      return;
    }
    std::string joined;
    for (const std::string& k : added) joined += (joined.empty() ? "" : "、") + k;
    say(fill("　　%s に新しい設定項目を %d 個書き足しました（既存の値はそのまま）: %s",
             {name, std::to_string(added.size()), joined}));
    say(fill("　　書き足す前の %s は .bak_<日時> として隣に残しました", {name}));
    // Moved last, because the reports above still read the list's size and keys.
    merged = std::move(added);
  } catch (const std::exception& e) {
    // A failed merge does not end the install: the user is pointed to the distributed copy and the
    // remaining files still follow.
    say(fill("　　%s への書き足しはできませんでした（%s）。%s.配布時 を見て書き写してください",
             {name, e.what(), name}));
  }
}

// One program file put in place; a target that another process holds is
// renamed aside first. Answers the set-aside file's path, if any.
std::optional<fs::path> put_file(const fs::path& src, const fs::path& target,
                                 const InstallSystem& sys) {
  try {
    sys.copy_replacing(src, target);
    return std::nullopt;
  } catch (const FileError& e) {
    // Builds the message for a held target: its path, the program to look for in the task manager,
    // and the system's own reason.
    const auto held = [&](const std::string& why) {
      return InstallError(fill(HELD_MESSAGE, {path_to_utf8(target), std::string(exe_name()), why}));
    };
    if (!e.access_denied()) throw InstallError(e.what());
    // Refused although no target exists: there is nothing to rename out of the way, so a second
    // attempt would meet the same refusal.
    if (!present(target)) throw held(e.what());
    // Windows often allows a loaded program file to be renamed where it refuses to overwrite it.
    // The rename frees the name for the new file while the other process goes on using the old
    // one.
    std::optional<fs::path> aside = set_aside(target, sys.stamp());
    if (!aside) throw held(e.what());
    // The retry needs its own try block, since an exception thrown inside a handler does not reach
    // the other handlers of the same outer try.
    try {
      sys.copy_replacing(src, target);
    } catch (const FileError& again) {
      if (again.access_denied()) throw held(again.what());
      throw InstallError(again.what());
    } catch (const std::exception& again) {
      throw InstallError(again.what());
    }
    return aside;
  } catch (const InstallError&) {
    throw;
  } catch (const std::exception& e) {
    throw InstallError(e.what());
  }
}

// Must run after the payload has been copied, because the twin it looks for in the resource folder
// may have arrived with this very install. A page without a twin is taken for the user's own and
// stays. Nothing here ends the install; a failed removal is only reported.
void remove_stale_pages(const fs::path& dst, const Say& say) {
  std::error_code ec;
  const auto entries = sorted_entries(dst, ec);
  if (ec) return;
  // Names are collected first so that all removals are reported before the pages left in place.
  // Failed removals are reported at once and so come ahead of both.
  std::vector<std::string> removed, left;
  for (const auto& e : entries) {
    std::error_code kind_ec;
    if (!e.is_regular_file(kind_ec)) continue;
    const std::string name = name_of(e.path());
    if (!is_stale_page_name(name)) continue;
    if (!is_file(dst / RESOURCE_FOLDER / e.path().filename())) {
      left.push_back(name);
      continue;
    }
    std::error_code rm;
    if (fs::remove(e.path(), rm)) {
      removed.push_back(name);
    } else {
      say(fill("　片づけられませんでした: %s（%s）", {name, system_error_text(rm)}));
    }
  }
  for (const std::string& n : removed)
    say(
        fill("　古い画面HTMLを片づけました: %s（exe の隣にあると内蔵版より優先されるため、"
             "置いたままだと入れ直しても古い画面のままになります）",
             {n}));
  for (const std::string& n : left)
    say(fill("　%s は内蔵に同じ名前が無いので残しました（自作の画面のようです）", {n}));
}

void make_shortcuts(const fs::path& dst, const fs::path& exe, const InstallerSettings& opts,
                    const Say& say, const InstallSystem& sys) {
  const fs::path link_name = path_from_utf8(shortcut_file_name());
  const fs::path icon = program_icon(exe);
  // An empty special folder means there is no place for the link. It answers false, and the caller
  // reports that the shortcut could not be made.
  const auto make = [&](std::string_view folder_name) {
    const std::string folder = sys.special_folder(folder_name);
    if (folder.empty()) return false;
    return sys.make_shortcut(path_from_utf8(folder) / link_name, exe, dst, icon);
  };
  // Switching this or the start menu choice off only skips the making; a shortcut that is already
  // there stays.
  if (opts.desktop_shortcut)
    say(std::string("デスクトップにショートカット: ") +
        (make("Desktop") ? "作成しました" : "作成できませんでした"));
  if (opts.startmenu_shortcut) {
    const bool made = make("Programs");
    say(std::string("スタートメニューに登録: ") + (made ? "しました" : "できませんでした"));
    if (made) refresh_menus(path_from_utf8(sys.special_folder("Programs")));
  }
  if (opts.autostart) {
    say(std::string("Windows起動時の自動起動: ") +
        (make("Startup") ? "登録しました" : "登録できませんでした"));
  } else {
    // Autostart differs from the other two: switched off, it removes an existing link. The is_file
    // test keeps the report silent when there was none.
    const std::string startup = sys.special_folder("Startup");
    if (!startup.empty()) {
      const fs::path link = path_from_utf8(startup) / link_name;
      std::error_code ec;
      if (is_file(link) && fs::remove(link, ec)) say("自動起動の登録を解除しました");
    }
  }
}

// Called before the target is touched, so a missing payload leaves no empty folder behind.
fs::path payload_or_fail(const fs::path& payload) {
  std::error_code ec;
  if (payload.empty() || !fs::is_directory(payload, ec))
    throw InstallError(
        "インストール対象（payload）が見つかりません。\n"
        "ビルド.bat でインストーラをビルドし直してください。");
  return payload;
}

}  // namespace

std::optional<fs::path> set_aside(const fs::path& target, const std::string& stamp) {
  // The suffix goes after the whole file name, extension included, and the file stays in its
  // folder: zelmo.html with stamp 20261218_090011 becomes zelmo.html.old_20261218_090011.
  fs::path aside = target;
  aside += path_from_utf8(".old_" + stamp);
  std::error_code ec;
  fs::rename(target, aside, ec);
  if (ec) return std::nullopt;
  return aside;
}

int sweep_old(const fs::path& dst, const Say& say) {
  int deleted = 0, failed = 0;
  std::error_code ec;
  // The `!ec` test ends the walk at the first error, including a target that cannot be opened.
  for (auto it = fs::recursive_directory_iterator(dst, ec),
            end = fs::recursive_directory_iterator();
       !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    if (!it->is_regular_file(kind_ec) || !is_set_aside_name(name_of(it->path()))) continue;
    std::error_code rm;
    // A file that is still in use cannot be removed on Windows; it is counted, left in place and
    // tried again by the next sweep.
    if (fs::remove(it->path(), rm))
      ++deleted;
    else
      ++failed;
  }
  if (deleted > 0 || failed > 0) {
    const std::string still =
        failed > 0 ? fill("（%d 個はまだ使用中なので残しました。PC を再起動すると次回消せます）",
                          {std::to_string(failed)})
                   : std::string();
    say(fill("前回よけた使用中ファイル（.old_<日時>）を %d 個片づけました%s",
             {std::to_string(deleted), still}));
  }
  return deleted;
}

InstallResult do_install(const fs::path& payload_dir, std::string_view dst_text,
                         const InstallerSettings& opts, const Say& say, const InstallSystem& sys) {
  const fs::path payload = payload_or_fail(payload_dir);

  const std::string dst_s = prepare_target(dst_text);
  say(fill("インストール先: %s", {dst_s}));
  const fs::path dst = path_from_utf8(dst_s);
  std::error_code ec;
  // Succeeds quietly when the folder exists. It comes before the running-program check, so a
  // refused first install leaves an empty target folder.
  fs::create_directories(dst, ec);
  if (ec)
    throw InstallError("フォルダを作れませんでした: " + dst_s + "（" + system_error_text(ec) +
                       "）");

  const fs::path exe = dst / path_from_utf8(exe_name());
  if (sys.in_use(exe))
    throw InstallError(fill(
        "ゼルモが起動しています。\n先にツールを終了してから、もう一度インストールしてください。\n"
        "（タスクバーに隠れていることがあります。見当たらないときはタスクマネージャーで %s "
        "を終了してください）",
        {std::string(exe_name())}));

  // Has to come before the copying: files set aside during this run are most likely still held,
  // and sweeping them now would only count them as failures.
  sweep_old(dst, say);

  InstallResult result;
  result.exe = exe;
  const bool keep = opts.keep_settings;
  int copied = 0, kept = 0;
  std::vector<std::string> set_aside_files;

  const Tree tree = walk_tree(payload);
  // All folders are made before any file is copied, so each copy finds its parent; folders that
  // are empty in the payload appear too.
  for (const fs::path& rel : tree.folders) {
    if (rel.empty()) continue;
    fs::create_directories(dst / rel, ec);
    if (ec) throw InstallError(path_to_utf8(dst / rel) + ": " + system_error_text(ec));
  }
  for (const fs::path& rel : tree.files) {
    const fs::path src = payload / rel;
    const fs::path target = dst / rel;
    const std::string name = name_of(rel);
    // Only the file name is compared, so protection holds at any depth. A protected file that the
    // target lacks is copied normally, and with keep_settings off an existing one is overwritten.
    if (keep && is_protected(name) && present(target)) {
      keep_protected(src, target, say, sys, result.merged);
      ++kept;
      continue;
    }
    if (std::optional<fs::path> aside = put_file(src, target, sys)) {
      // Relative to the target for the report: _internal/zelmo.html.old_20261218_090011 instead of
      // the full path.
      const std::string rel_aside = path_to_utf8(aside->lexically_relative(dst));
      set_aside_files.push_back(rel_aside);
      say(fill("　使用中のため名前を変えてよけ、新しいものを置きました: %s", {rel_aside}));
    }
    ++copied;
  }
  say(fill("ファイルを %d 個コピーしました（既存を残したもの %d 個）",
           {std::to_string(copied), std::to_string(kept)}));
  if (!set_aside_files.empty())
    say(fill(
        "使用中だったファイル %d 個は .old_<日時> の名前で残っています（エクスプローラーなどが"
        "読み込んだままのため）。動作には影響しません。次にインストールするときに自動で消します",
        {std::to_string(set_aside_files.size())}));

  remove_stale_pages(dst, say);
  make_shortcuts(dst, exe, opts, say, sys);

  say("");
  say("完了しました。");
  return result;
}

void do_uninstall(const fs::path& payload, std::string_view dst_text, const Say& say,
                  const InstallSystem& sys) {
  const std::string dst_s = prepare_target(dst_text);
  const fs::path dst = path_from_utf8(dst_s);
  std::error_code ec;
  // Checked before anything is removed, the shortcuts included.
  if (dst_s.empty() || !fs::is_directory(dst, ec))
    throw InstallError(fill("その場所には入っていないようです: %s", {dst_s}));
  if (sys.in_use(dst / path_from_utf8(exe_name())))
    throw InstallError(
        "ゼルモが起動しています。\n先にツールを終了してから、もう一度お試しください。");

  const fs::path link_name = path_from_utf8(shortcut_file_name());
  // The first name is the key for `special_folder`, the second the label shown to the user. All
  // three places are searched, whatever was chosen at install time.
  const std::pair<const char*, const char*> places[] = {
      {"Desktop", "デスクトップ"}, {"Programs", "スタートメニュー"}, {"Startup", "自動起動"}};
  for (const auto& [folder_name, label] : places) {
    const std::string folder = sys.special_folder(folder_name);
    if (folder.empty()) continue;
    const fs::path link = path_from_utf8(folder) / link_name;
    if (!is_file(link)) continue;
    std::error_code rm;
    if (fs::remove(link, rm))
      say(fill("%sの登録を消しました", {label}));
    else
      say(fill("%sの登録を消せませんでした", {label}));
  }

  int deleted = 0, kept = 0;
  // Without a payload nothing tells which files are the program's, so none is deleted; the
  // shortcuts and set-aside files still go.
  if (!payload.empty() && fs::is_directory(payload, ec)) {
    for (const fs::path& rel : walk_tree(payload).files) {
      if (is_protected_ignoring_case(name_of(rel))) {
        // Counts the payload's protected names, and decides only whether the report about kept
        // files is given.
        ++kept;
        continue;
      }
      const fs::path target = dst / rel;
      std::error_code rm;
      if (is_file(target) && fs::remove(target, rm)) ++deleted;
    }
  }
  say(fill("プログラムのファイルを %d 個消しました", {std::to_string(deleted)}));

  sweep_old(dst, say);

  if (kept > 0) {
    std::string names;
    for (std::string_view p : PROTECTED) names += (names.empty() ? "" : "、") + std::string(p);
    say(fill("設定と記録は残しました（%s）", {names}));
  }

  // Empty folders go, the deepest first; the target itself is decided below.
  std::vector<fs::path> folders;
  // The folders are collected before any is removed, so the walk never runs over a tree that is
  // changing. Links to folders are left out.
  for (auto it = fs::recursive_directory_iterator(dst, ec),
            end = fs::recursive_directory_iterator();
       !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    if (it->is_directory(kind_ec) && !it->is_symlink(kind_ec)) folders.push_back(it->path());
  }
  // More path components means deeper. /t/_internal/faq_images has four, counting the root, and
  // /t/_internal three, so the inner folder goes first and its parent can then be found empty.
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  for (const fs::path& f : folders) {
    std::error_code rm;
    // A folder that still holds something, such as a picture the user added, stays, and so do its
    // parents.
    if (fs::is_empty(f, rm) && !rm) fs::remove(f, rm);
  }

  // A fresh error code, because `ec` may still hold an error from the walk above. If the folder
  // cannot be read, neither report is given.
  std::error_code empty_ec;
  if (fs::is_empty(dst, empty_ec) && !empty_ec) {
    std::error_code rm;
    if (fs::remove(dst, rm)) say(fill("空になったので、フォルダも消しました: %s", {dst_s}));
  } else if (!empty_ec) {
    say(fill("設定と記録が残っているので、フォルダは残しました: %s", {dst_s}));
  }
}

}  // namespace zelmo::installer
