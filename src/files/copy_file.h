// Copies of single entries that never leave a partial file under a real name:
// the data goes to a hidden temporary name beside the target, is flushed to the
// disk and its size checked against the source, and only then takes the
// target's name. Called by the paste, merge and move code. Blocking; any
// thread, one object per thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zelmo {

// One file copy in steps. The constructor copies the regular file `src` under
// a temporary name beside `target`, with its modification time and mode (on
// Windows its attributes, read-only included), and starts writing it to the
// disk; flush() waits until it is there and checks its size against the
// source; place() gives it the name `target`, never replacing an item that
// appeared there meanwhile. All throw std::runtime_error with the system's
// error text. A copy not placed removes its temporary file when it goes.
class FileCopy {
 public:
  FileCopy(const std::filesystem::path& src, const std::filesystem::path& target);
  ~FileCopy();
  FileCopy(const FileCopy&) = delete;
  FileCopy& operator=(const FileCopy&) = delete;
  void flush();
  void place();

 private:
  struct Part;
  std::unique_ptr<Part> part_;
};

// Copies of many files that share the disk's flushes: waiting for each file
// alone costs a journal commit per file, which makes a folder of small files
// many times slower. Up to a batch of copies are made first, then finished
// together in the order they were added. `placed` hears of each finished one.
class CopyBatch {
 public:
  using Placed =
      std::function<void(const std::filesystem::path& src, const std::filesystem::path& target)>;
  explicit CopyBatch(Placed placed = nullptr) : placed_(std::move(placed)) {}

  // Starts a copy of `src` to the free name `target`; may finish the batch.
  void add(const std::filesystem::path& src, const std::filesystem::path& target);
  // Finishes every copy started. On the first failure it throws, and the
  // copies not yet finished remove their temporary files.
  void finish();
  // Gives up the copies not yet finished; their temporary files go.
  void drop() { pending_.clear(); }

 private:
  std::vector<std::tuple<std::filesystem::path, std::filesystem::path, std::unique_ptr<FileCopy>>>
      pending_;
  Placed placed_;
};

// Copies the regular file `src` to the free name `target` at once: a FileCopy
// finished, and its new name made durable.
void copy_file_verified(const std::filesystem::path& src, const std::filesystem::path& target);

// Makes the names just given in `folder` durable. Best effort: not every file
// system can flush a folder, and the data itself is already safe.
void sync_folder(const std::filesystem::path& folder);

// Copies the symbolic link (on Windows the reparse point) `src` as itself to
// the free name `target`; what it points to is neither read nor copied.
// Throws std::runtime_error with the system's error text.
void copy_link(const std::filesystem::path& src, const std::filesystem::path& target);

// The hidden temporary name used while `name` is being made:
// ".{name}.zelmo-part-{token}", with `name` cut at a character boundary so the
// whole stays within the 255 bytes a name may have.
std::string part_name(std::string_view name, std::string_view token);

// A fresh random token for part_name.
std::string part_token();

// The temporary path beside `target` for a fresh token.
std::filesystem::path part_path(const std::filesystem::path& target);

// The failure for an entry that is neither a file, a folder nor a link (a
// device, a pipe, a socket).
extern const char* const UNCOPYABLE_MESSAGE;

// The failure text when a finished copy is not as large as its source.
std::string size_mismatch_text(std::uint64_t copied, std::uint64_t source);

}  // namespace zelmo
