#include "files/transfer.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "files/copy_file.h"
#include "files/file_entry.h"
#include "files/file_ops.h"
#include "files/file_ops_platform.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

constexpr int NAME_TRIES = 16;

[[noreturn]] void fail(const std::error_code& ec) { throw std::runtime_error(error_text(ec)); }

[[noreturn]] void source_stays(const std::error_code& ec) {
  throw std::runtime_error("移動先へコピーしましたが、元を消せませんでした（" + error_text(ec) +
                           "）");
}

// One walk over a source tree. `root` is the folder the copy is made in: met
// again among the source's folders, it means the copy lies inside its own
// source (a bind mount, a folder reached twice), and going on would never end.
struct Walk {
  std::optional<FileIdentity> root;
  // The source entries copied, each after everything inside it, when a move
  // is to remove them afterwards.
  std::vector<fs::path>* copied = nullptr;
};

void fill_folder(const fs::path& src, const fs::path& dst, Walk& walk);

void copy_entry(const fs::path& src, EntryKind kind, const std::error_code& kind_ec,
                const fs::path& dst, Walk& walk) {
  std::error_code ec;
  switch (kind) {
    case EntryKind::file:
      copy_file_verified(src, dst);
      break;
    case EntryKind::link:
      copy_link(src, dst);
      break;
    case EntryKind::folder:
      if (!create_folder(dst, ec)) fail(ec);
      fill_folder(src, dst, walk);
      break;
    case EntryKind::missing:
      fail(kind_ec ? kind_ec : std::make_error_code(std::errc::no_such_file_or_directory));
    case EntryKind::other:
      throw std::runtime_error(UNCOPYABLE_MESSAGE);
  }
  if (walk.copied) walk.copied->push_back(src);
}

void fill_folder(const fs::path& src, const fs::path& dst, Walk& walk) {
  if (!walk.root) {
    walk.root = file_identity(dst, Follow::never);
    if (!walk.root) fail(std::make_error_code(std::errc::no_such_file_or_directory));
  }
  if (file_identity(src, Follow::never) == walk.root) throw std::runtime_error(INTO_ITSELF_MESSAGE);
  CopyBatch::Placed note;
  if (walk.copied)
    note = [&walk](const fs::path& s, const fs::path&) { walk.copied->push_back(s); };
  CopyBatch files(std::move(note));
  std::error_code ec;
  const std::vector<fs::path> entries = folder_entries(src, ec);
  if (ec) fail(ec);
  for (const fs::path& from : entries) {
    const fs::path to = dst / from.filename();
    std::error_code kind_ec;
    const EntryKind kind = entry_kind(from, kind_ec);
    if (kind == EntryKind::file) {
      files.add(from, to);
      continue;
    }
    // Open copies are finished before going deeper, so they never pile up
    // level upon level.
    if (kind == EntryKind::folder) files.finish();
    copy_entry(from, kind, kind_ec, to, walk);
  }
  files.finish();
  // Its time and mode once it is filled: adding entries changes the time,
  // and a read-only folder could not be filled.
  keep_folder_details(src, dst);
}

// A new empty folder beside `target` under a temporary name.
fs::path make_part_folder(const fs::path& target) {
  for (int i = 0;; ++i) {
    fs::path p = part_path(target);
    std::error_code ec;
    if (create_folder(p, ec)) return p;
    if (ec != std::errc::file_exists || i == NAME_TRIES) fail(ec);
  }
}

// Moves a folder to another file system: the whole tree is copied under a
// temporary name, which takes the real name only when nothing failed; the
// source goes last, entry by entry as it was copied, so anything that
// appeared in it meanwhile stays (with its folders) and is reported.
void move_folder_across(const fs::path& src, const fs::path& target) {
  const fs::path part = make_part_folder(target);
  std::vector<fs::path> copied;
  try {
    Walk walk{std::nullopt, &copied};
    fill_folder(src, part, walk);
    std::error_code ec;
    if (!rename_no_replace(part, target, ec)) fail(ec);
  } catch (...) {
    discard_partial_copy(part);
    throw;
  }
  std::error_code first;
  copied.push_back(src);
  for (const fs::path& p : copied) {
    std::error_code ec;
    if (!remove_entry(p, ec) && !first) first = ec;
  }
  if (first) source_stays(first);
}

void remove_source(const fs::path& src) {
  std::error_code ec;
  if (!remove_entry(src, ec)) source_stays(ec);
}

}  // namespace

void copy_item(const fs::path& src, const fs::path& target) {
  Walk walk;
  std::error_code ec;
  const EntryKind kind = entry_kind(src, ec);
  copy_entry(src, kind, ec, target, walk);
}

void copy_entries(const std::vector<std::pair<fs::path, fs::path>>& files) {
  CopyBatch batch;
  for (const auto& [src, target] : files) {
    if (entry_kind(src) == EntryKind::file)
      batch.add(src, target);
    else
      copy_item(src, target);
  }
  batch.finish();
}

void move_item(const fs::path& src, const fs::path& target) {
  std::error_code ec;
  if (rename_no_replace(src, target, ec)) return;
  if (ec != std::errc::cross_device_link) fail(ec);
  switch (entry_kind(src, ec)) {
    case EntryKind::file:
      copy_file_verified(src, target);
      remove_source(src);
      return;
    case EntryKind::link:
      copy_link(src, target);
      remove_source(src);
      return;
    case EntryKind::folder:
      move_folder_across(src, target);
      return;
    case EntryKind::missing:
      fail(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    case EntryKind::other:
      throw std::runtime_error(UNCOPYABLE_MESSAGE);
  }
}

DeferredMoves::DeferredMoves()
    : batch_(
          [this](const fs::path& src, const fs::path& copy) { copies_.emplace_back(src, copy); }) {}

DeferredMoves::~DeferredMoves() {
  if (!settled_) abandon();
}

void DeferredMoves::move(const fs::path& src, const fs::path& target) {
  std::error_code ec;
  if (rename_no_replace(src, target, ec)) return;
  if (ec != std::errc::cross_device_link) fail(ec);
  switch (entry_kind(src, ec)) {
    case EntryKind::file:
      batch_.add(src, target);
      return;
    case EntryKind::link:
      copy_link(src, target);
      copies_.emplace_back(src, target);
      return;
    case EntryKind::missing:
      fail(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    case EntryKind::folder:
    case EntryKind::other:
      throw std::runtime_error(UNCOPYABLE_MESSAGE);
  }
}

void DeferredMoves::place() { batch_.finish(); }

void DeferredMoves::finish() {
  settled_ = true;
  std::error_code first;
  for (const auto& [src, copy] : copies_) {
    std::error_code ec;
    if (!remove_entry(src, ec) && !first) first = ec;
  }
  if (first) source_stays(first);
}

void DeferredMoves::abandon() {
  settled_ = true;
  batch_.drop();
  for (const auto& [src, copy] : copies_) {
    std::error_code ec;
    (void)remove_entry(copy, ec);  // best effort: the source is still whole
  }
  copies_.clear();
}

void discard_partial_copy(const fs::path& dst) {
  // Depth first on a heap stack: a deep tree does not use up the thread's
  // stack. Best effort: what cannot go stays, the sources are whole.
  struct Frame {
    fs::path folder;
    std::vector<fs::path> entries;
    std::size_t next = 0;
  };
  std::error_code ec;
  make_removable(dst);
  if (entry_kind(dst) != EntryKind::folder) {
    (void)remove_entry(dst, ec);
    return;
  }
  std::vector<Frame> stack;
  stack.push_back({dst, folder_entries(dst, ec)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.entries.size()) {
      (void)remove_entry(top.folder, ec);
      stack.pop_back();
      continue;
    }
    const fs::path entry = top.entries[top.next++];
    make_removable(entry);
    if (entry_kind(entry) == EntryKind::folder)
      stack.push_back({entry, folder_entries(entry, ec)});
    else
      (void)remove_entry(entry, ec);
  }
}

}  // namespace zelmo
