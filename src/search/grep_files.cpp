/*
 * Lists folders and walks their trees, either collecting the files whose extension is wanted or
 * handing entries to a visitor. Both walks read one folder completely, sort it, deal with its own
 * entries and only then go down into the kept sub-folders, so the order does not depend on the
 * file system. The recursive walks pass over a folder that fails to list, whereas the flat forms
 * throw. Entries carry offsets into their full path, fixed by the length of the searched root.
 */
#include "search/grep_files.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/error_text.h"
#include "common/file_io.h"
#include "search/grep_exts.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

// What one listing tells about an entry. A link is judged by what it points
// to, but a linked folder is marked so the walk never enters it.
struct Child {
  std::string name;
  bool is_dir = false;   // a folder, or a link to one
  bool is_file = false;  // a regular file, or a link to one
  bool is_link = false;
};

// The entries of one folder, or the error that stopped listing it (a folder
// that fails half-way counts as not listable: a partial list would silently
// leave files out).
std::error_code list_children(const std::string& folder, std::vector<Child>& out) {
  std::error_code ec;
  // With no options set, a folder closed to the user gives an error here instead of looking empty.
  fs::directory_iterator it(path_from_utf8(folder), fs::directory_options::none, ec);
  if (ec) return ec;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return ec;
    const fs::directory_entry& e = *it;
    Child c;
    c.name = path_to_utf8(e.path().filename());
    // A separate code, so that one entry whose type cannot be read does not end the listing. Such
    // an entry, like a link to nothing, stays in the list with both is_dir and is_file false.
    std::error_code tec;
    const fs::file_type own = e.symlink_status(tec).type();
    if (own == fs::file_type::symlink) {
      c.is_link = true;
      const fs::file_type target = e.status(tec).type();
      c.is_dir = target == fs::file_type::directory;
      c.is_file = target == fs::file_type::regular;
    } else {
      c.is_dir = own == fs::file_type::directory;
      c.is_file = own == fs::file_type::regular;
    }
    out.push_back(std::move(c));
  }
  // A failed increment leaves the iterator at the end, which closes the loop before its own check
  // can run; without this line a broken listing would pass for a complete one.
  if (ec) return ec;
  return {};
}

void sort_by_name(std::vector<Child>& children) {
  // std::string compares its bytes as unsigned values: code-point order.
  std::sort(children.begin(), children.end(),
            [](const Child& a, const Child& b) { return a.name < b.name; });
}

std::string join(const std::string& folder, std::string_view name) {
  std::string p;
  p.reserve(folder.size() + 1 + name.size());
  p = folder;
  const char sep = static_cast<char>(fs::path::preferred_separator);
  // A root such as "/" already ends in a separator, and a second one would shift the offsets taken
  // from the path.
  if (p.empty() || (p.back() != sep && p.back() != '/')) p += sep;
  p += name;
  return p;
}

GrepEntry entry_of(const std::string& folder, std::size_t rel_at, const Child& c) {
  GrepEntry e;
  e.path = join(folder, c.name);
  e.rel_at = rel_at;
  // With root "/r", the path "/r/sub/c.txt" has rel_at 3 and name_at 7, giving "sub/c.txt" and
  // "c.txt".
  e.name_at = e.path.size() - c.name.size();
  e.is_dir = c.is_dir;
  return e;
}

// Where relative paths begin for entries under `root`.
std::size_t rel_start(const std::string& root) {
  // Measured on a joined path, so the separator is counted only where join adds one: "/r" gives 3
  // and "/" gives 1.
  const std::string probe = join(root, "x");
  return probe.size() - 1;
}

[[noreturn]] void cannot_list(const std::string& folder, const std::error_code& ec) {
  throw std::runtime_error(folder + ": " + system_error_text(ec));
}

bool wanted_file(const Child& c, const std::vector<std::string>& exts) {
  return c.is_file && !c.name.starts_with("~$") && matches_ext(lower_name(c.name), exts);
}

void walk_files(const std::string& folder, std::size_t rel_at, const std::vector<std::string>& exts,
                bool show_hidden, std::vector<GrepEntry>& out) {
  std::vector<Child> children;
  // The list may be partly filled on an error, so nothing from it is used. This holds for the
  // searched folder too, which then yields no files.
  if (list_children(folder, children)) return;
  sort_by_name(children);
  // These pointers stay valid because children is not changed after the sort.
  std::vector<const Child*> subs;
  for (const Child& c : children) {
    if (wanted_file(c, exts))
      out.push_back(entry_of(folder, rel_at, c));
    else if (c.is_dir && !c.is_link && enters_folder(c.name, show_hidden))
      subs.push_back(&c);
  }
  for (const Child* s : subs) walk_files(join(folder, s->name), rel_at, exts, show_hidden, out);
}

bool walk_names(const std::string& folder, std::size_t rel_at, bool show_hidden,
                const std::function<bool(const GrepEntry&)>& visit) {
  std::vector<Child> children;
  // True means carry on: false is kept for a visitor that wants to stop, and it ends the callers'
  // loops as well.
  if (list_children(folder, children)) return true;
  sort_by_name(children);
  std::vector<const Child*> subs;
  for (const Child& c : children) {
    if (c.is_dir && !enters_folder(c.name, show_hidden)) continue;
    if (!visit(entry_of(folder, rel_at, c))) return false;
    // A linked folder has been shown to the visitor by now, but its contents are not walked.
    if (c.is_dir && !c.is_link) subs.push_back(&c);
  }
  for (const Child* s : subs)
    if (!walk_names(join(folder, s->name), rel_at, show_hidden, visit)) return false;
  return true;
}

}  // namespace

bool enters_folder(std::string_view name, bool show_hidden) {
  // Tested before the hidden flag, so ".git" stays closed even when hidden folders are wanted. The
  // comparison is exact: ".GIT" is treated as an ordinary dot folder.
  if (std::find(GREP_SKIP_DIRS.begin(), GREP_SKIP_DIRS.end(), name) != GREP_SKIP_DIRS.end())
    return false;
  return show_hidden || !name.starts_with(".");
}

std::vector<GrepEntry> grep_files(const std::string& folder, bool recursive,
                                  const std::vector<std::string>& exts, bool show_hidden) {
  std::vector<GrepEntry> out;
  const std::size_t rel_at = rel_start(folder);
  if (recursive) {
    // The searched folder itself is not put to enters_folder, so a search started inside a folder
    // called ".git" does run.
    walk_files(folder, rel_at, exts, show_hidden, out);
    return out;
  }
  std::vector<Child> children;
  if (const std::error_code ec = list_children(folder, children)) cannot_list(folder, ec);
  sort_by_name(children);
  for (const Child& c : children)
    if (wanted_file(c, exts)) out.push_back(entry_of(folder, rel_at, c));
  return out;
}

bool grep_names(const std::string& folder, bool recursive, bool show_hidden,
                const std::function<bool(const GrepEntry&)>& visit) {
  const std::size_t rel_at = rel_start(folder);
  if (recursive) return walk_names(folder, rel_at, show_hidden, visit);
  std::vector<Child> children;
  if (const std::error_code ec = list_children(folder, children)) cannot_list(folder, ec);
  sort_by_name(children);
  for (const Child& c : children)
    if (!visit(entry_of(folder, rel_at, c))) return false;
  return true;
}

}  // namespace zelmo
