#include "files/copy_file.h"

#include <random>
#include <set>

#include "common/file_io.h"

namespace zelmo {

const char* const UNCOPYABLE_MESSAGE = "この種類の項目はコピーできません";

namespace {

constexpr std::size_t NAME_MAX_BYTES = 255;
// Open copies per batch: few enough for the process's file handles, many
// enough that one flush of the disk serves most of them.
constexpr std::size_t BATCH_FILES = 64;
constexpr std::string_view PART_MARK = ".zelmo-part-";

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string part_name(std::string_view name, std::string_view token) {
  const std::size_t room = NAME_MAX_BYTES - 1 - PART_MARK.size() - token.size();
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && is_continuation_byte(name[cut])) --cut;
    name = name.substr(0, cut);
  }
  std::string out = ".";
  out += name;
  out += PART_MARK;
  out += token;
  return out;
}

std::string part_token() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr char HEX[] = "0123456789abcdef";
  std::uint64_t bits = engine();
  std::string out(8, '0');
  for (char& c : out) {
    c = HEX[bits & 0xF];
    bits >>= 4;
  }
  return out;
}

std::filesystem::path part_path(const std::filesystem::path& target) {
  return target.parent_path() /
         path_from_utf8(part_name(path_to_utf8(target.filename()), part_token()));
}

void CopyBatch::add(const std::filesystem::path& src, const std::filesystem::path& target) {
  pending_.emplace_back(src, target, std::make_unique<FileCopy>(src, target));
  if (pending_.size() >= BATCH_FILES) finish();
}

void CopyBatch::finish() {
  // Dropped on a failure: the copies not placed take their temporary files
  // with them.
  auto pending = std::move(pending_);
  pending_.clear();
  // Every flush first, then every name: a rename between two flushes would
  // make the second wait for a journal commit of its own.
  for (auto& [src, target, copy] : pending) copy->flush();
  std::set<std::filesystem::path> folders;
  for (auto& [src, target, copy] : pending) {
    copy->place();
    copy.reset();
    folders.insert(target.parent_path());
    if (placed_) placed_(src, target);
  }
  for (const std::filesystem::path& folder : folders) sync_folder(folder);
}

void copy_file_verified(const std::filesystem::path& src, const std::filesystem::path& target) {
  FileCopy copy(src, target);
  copy.flush();
  copy.place();
  sync_folder(target.parent_path());
}

std::string size_mismatch_text(std::uint64_t copied, std::uint64_t source) {
  return "コピーしたファイルの大きさが元と合いません（" + std::to_string(copied) + " / " +
         std::to_string(source) + " バイト）";
}

}  // namespace zelmo
