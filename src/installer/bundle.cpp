/*
 * Appends a gzip-compressed tar archive to a copy of a program, and later finds and unpacks it
 * again. Packing sends program, archive and a 16-byte trailer through one output stream, which
 * libarchive reaches by callback. Unpacking reads the trailer first, then feeds libarchive just
 * the bytes between program and trailer. Names are escaped on the way in, and decoded and then
 * checked on the way out.
 */
#include "installer/bundle.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
#include "files/copy_file.h"
#include "files/file_ops_platform.h"
#include "installer/installer_names.h"
#include "installer/installer_platform.h"

namespace zelmo::installer {

namespace fs = std::filesystem;

namespace {

// The trailer: the archive's offset as 8 bytes little-endian, then the mark.
constexpr std::string_view MARK = "ZELMOBN1";
// 8 bytes of offset and 8 of mark make 16. find_bundle reads exactly this many from the end, so
// packing must write nothing after them.
constexpr size_t TRAILER = 8 + MARK.size();
constexpr size_t CHUNK = 1 << 16;

std::string le64(std::uint64_t v) {
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i)
    out[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::uint64_t read_le64(const char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

[[noreturn]] void fail_archive(archive* a, const std::string& what) {
  // The text belongs to the archive, so it is copied into the exception before unwinding lets the
  // caller's Closer free it; libarchive may have none to give.
  const char* why = a ? archive_error_string(a) : nullptr;
  throw BundleError(what + (why ? std::string(": ") + why : std::string()));
}

std::int64_t unix_seconds(fs::file_time_type t) {
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

fs::file_time_type file_time(std::int64_t seconds) {
  return std::chrono::file_clock::from_sys(
      std::chrono::sys_time<std::chrono::seconds>(std::chrono::seconds(seconds)));
}

// What the writer hands to the output file, checking every write.
struct Sink {
  std::ofstream* out;
};

la_ssize_t sink_write(archive*, void* data, const void* buf, size_t n) {
  auto* sink = static_cast<Sink*>(data);
  sink->out->write(static_cast<const char*>(buf), static_cast<std::streamsize>(n));
  // libarchive takes -1 as a failed write, so a full disk shows up as an error from the archive
  // call that was running.
  return sink->out->good() ? static_cast<la_ssize_t>(n) : -1;
}

// Walks depth first: a folder's own entry comes before its contents, and empty folders get an
// entry too. rel is empty at the top and grows with each level, so stored names stay relative to
// root.
void add_entries(archive* a, const fs::path& root, const fs::path& rel) {
  std::error_code ec;
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(root / rel, ec)) names.push_back(e.path().filename());
  if (ec) throw BundleError("フォルダを読めません: " + path_to_utf8(root / rel));
  std::sort(names.begin(), names.end());
  for (const fs::path& name : names) {
    const fs::path item = rel / name;
    const fs::path full = root / item;
    const fs::file_status st = fs::status(full, ec);
    if (ec) throw BundleError("読めません: " + path_to_utf8(full));
    const bool folder = fs::is_directory(st);
    if (!folder && !fs::is_regular_file(st)) continue;
    archive_entry* e = archive_entry_new();
    // "/" between the parts on every system, in UTF-8 (generic_string()
    // would go through the Windows code page).
    const std::u8string generic = item.generic_u8string();
    archive_entry_copy_pathname(e,
                                bundle_name(std::string(generic.begin(), generic.end())).c_str());
    archive_entry_set_filetype(e, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, static_cast<int>(st.permissions()) & 07777);
    const auto mtime = fs::last_write_time(full, ec);
    if (!ec) archive_entry_set_mtime(e, unix_seconds(mtime), 0);
    // A tar header carries the size and precedes the data, so the size has to be known before
    // reading.
    std::uintmax_t size = folder ? 0 : fs::file_size(full, ec);
    if (ec) {
      archive_entry_free(e);
      throw BundleError("大きさを読めません: " + path_to_utf8(full));
    }
    archive_entry_set_size(e, static_cast<la_int64_t>(size));
    if (archive_write_header(a, e) != ARCHIVE_OK) {
      archive_entry_free(e);
      fail_archive(a, "書庫に書けません: " + path_to_utf8(item));
    }
    archive_entry_free(e);
    if (folder) {
      add_entries(a, root, item);
      continue;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) throw BundleError("読めません: " + path_to_utf8(full));
    std::vector<char> buf(CHUNK);
    std::uintmax_t done = 0;
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      const std::streamsize got = in.gcount();
      // The last read usually comes up short and ends the loop, but its bytes still count: 100000
      // bytes arrive as 65536 and then 34464.
      if (got <= 0) break;
      if (archive_write_data(a, buf.data(), static_cast<size_t>(got)) != got)
        fail_archive(a, "書庫に書けません: " + path_to_utf8(item));
      done += static_cast<std::uintmax_t>(got);
    }
    // A file that changed length since its header was written would no longer match the size
    // stored there.
    if (in.bad() || done != size) throw BundleError("読み切れません: " + path_to_utf8(full));
  }
}

// What the reader takes from the executable: the archive's bytes only.
struct Source {
  std::ifstream in;
  std::uint64_t left = 0;
  // libarchive reads from this buffer after source_read returns, so it has to live as long as the
  // archive.
  std::vector<char> buf = std::vector<char>(CHUNK);
};

la_ssize_t source_read(archive*, void* data, const void** buf) {
  auto* src = static_cast<Source*>(data);
  // Capped by what is left of the archive, so the trailer is never handed out as archive data.
  const auto want =
      static_cast<std::streamsize>(std::min<std::uint64_t>(src->left, src->buf.size()));
  if (want == 0) return 0;
  src->in.read(src->buf.data(), want);
  const std::streamsize got = src->in.gcount();
  // The file ended before the span did: an error, not the 0 that means a regular end.
  if (got <= 0) return -1;
  src->left -= static_cast<std::uint64_t>(got);
  *buf = src->buf.data();
  return got;
}

// The entry's name as a path inside `dest`, or nothing when it would leave it.
std::optional<fs::path> inside(const fs::path& dest, const std::string& utf8) {
  if (utf8.empty()) return std::nullopt;
  // Folding first leaves .. only at the front, if at all: a/../b becomes b and passes, a/../../b
  // becomes ../b and is refused.
  const fs::path rel = path_from_utf8(utf8).lexically_normal();
  // Joining such a path would drop all or part of dest. On Windows C:x and \x are not absolute, so
  // root name and root directory are asked separately.
  if (rel.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
    return std::nullopt;
  for (const fs::path& part : rel)
    if (part == "..") return std::nullopt;
  return dest / rel;
}

void extract_file(archive* a, const fs::path& target) {
  // Written under a temporary name and renamed when whole, so no partial
  // file ever carries a real name.
  const fs::path part = part_path(target);
  {
    // This block closes the stream before the rename, which Windows may refuse for an open file.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw BundleError("書き出せません: " + path_to_utf8(target));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      const int r = archive_read_data_block(a, &block, &size, &offset);
      if (r == ARCHIVE_EOF) break;
      // Warnings count as damage too. The stream is closed first because Windows may not delete an
      // open file.
      if (r != ARCHIVE_OK) {
        out.close();
        std::error_code ec;
        fs::remove(part, ec);
        fail_archive(a, "書庫が壊れています: " + path_to_utf8(target));
      }
      // Blocks of a sparse file may skip ahead; seeking leaves a gap that reads as zeros.
      if (static_cast<std::uint64_t>(offset) != static_cast<std::uint64_t>(out.tellp())) {
        out.seekp(offset);
      }
      out.write(static_cast<const char*>(block), static_cast<std::streamsize>(size));
      if (!out) break;
    }
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(part, ec);
      throw BundleError("書き出せません: " + path_to_utf8(target));
    }
  }
  std::error_code ec;
  fs::rename(part, target, ec);
  if (ec) {
    std::error_code rm;
    fs::remove(part, rm);
    throw BundleError("書き出せません: " + path_to_utf8(target));
  }
}

}  // namespace

std::string bundle_name(std::string_view utf8) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Space is escaped as well, and / is kept as the separator. The unsigned value keeps the table
    // index below within 0 to 15: the byte 0xE5 becomes %E5.
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += ch;
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> name_of_bundle(std::string_view stored) {
  std::string out;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '%') {
      out += stored[i];
      continue;
    }
    // Both digits must exist: in a%4 the sign is at 1 and the size is 3, so 1 + 2 reaches the end.
    if (i + 2 >= stored.size()) return std::nullopt;
    const int hi = hex_digit_value(stored[i + 1]), lo = hex_digit_value(stored[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (!is_valid_utf8(out)) return std::nullopt;
  return out;
}

// Builds the file under a temporary name and renames it last, so an earlier file at out_path
// survives a failure before that.
void pack_bundle(const fs::path& stub, const fs::path& folder, const fs::path& out_path) {
  const fs::path part = part_path(out_path);
  try {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw BundleError("書き出せません: " + path_to_utf8(out_path));
    {
      std::ifstream in(stub, std::ios::binary);
      if (!in) throw BundleError("読めません: " + path_to_utf8(stub));
      out << in.rdbuf();
      if (!out || in.bad()) throw BundleError("書き出せません: " + path_to_utf8(out_path));
    }
    const auto offset = static_cast<std::uint64_t>(out.tellp());
    // Declared before the Closer and so destroyed after it: freeing an unfinished archive may
    // still call sink_write.
    Sink sink{&out};
    archive* a = archive_write_new();
    if (!a) throw BundleError("書庫を作れません");
    struct Closer {
      archive* a;
      ~Closer() { archive_write_free(a); }
    } closer{a};
    // With a last block of 1 byte, libarchive adds no padding up to a full block.
    if (archive_write_set_format_pax_restricted(a) != ARCHIVE_OK ||
        archive_write_add_filter_gzip(a) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(a, 1) != ARCHIVE_OK ||
        archive_write_open(a, &sink, nullptr, sink_write, nullptr) != ARCHIVE_OK)
      fail_archive(a, "書庫を作れません");
    add_entries(a, folder, fs::path());
    // Closing pushes out the compressed data still held back; the trailer must not come before it.
    if (archive_write_close(a) != ARCHIVE_OK) fail_archive(a, "書庫を閉じられません");
    out << le64(offset) << MARK;
    out.close();
    if (!out) throw BundleError("書き出せません: " + path_to_utf8(out_path));
    std::error_code ec;
    // Keeps the stub's execute bits. An error here is not reported, as the rename overwrites ec.
    fs::permissions(part, fs::status(stub, ec).permissions(), ec);
    fs::rename(part, out_path, ec);
    if (ec) throw BundleError("書き出せません: " + path_to_utf8(out_path));
  } catch (...) {
    std::error_code ec;
    fs::remove(part, ec);
    throw;
  }
}

std::optional<BundleSpan> find_bundle(const fs::path& exe) {
  std::ifstream in(exe, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const auto end = static_cast<std::uint64_t>(in.tellg());
  if (end < TRAILER) return std::nullopt;
  std::array<char, TRAILER> t{};
  in.seekg(static_cast<std::streamoff>(end - TRAILER));
  if (!in.read(t.data(), static_cast<std::streamsize>(t.size()))) return std::nullopt;
  if (std::string_view(t.data() + 8, MARK.size()) != MARK) return std::nullopt;
  const std::uint64_t offset = read_le64(t.data());
  // Also keeps the subtraction below from wrapping. A file of 5000 bytes with offset 1000 gives a
  // size of 5000 - 16 - 1000 = 3984.
  if (offset > end - TRAILER) return std::nullopt;
  return BundleSpan{offset, end - TRAILER - offset};
}

// Handles one entry at a time in stored order. When it throws, entries already unpacked stay in
// dest for the caller to deal with.
bool unpack_bundle(const fs::path& exe, const fs::path& dest) {
  const std::optional<BundleSpan> span = find_bundle(exe);
  if (!span) return false;
  Source src;
  src.in.open(exe, std::ios::binary);
  if (!src.in) throw BundleError("読めません: " + path_to_utf8(exe));
  src.in.seekg(static_cast<std::streamoff>(span->offset));
  src.left = span->size;

  archive* a = archive_read_new();
  if (!a) throw BundleError("書庫を読めません");
  // Declared after src, so the archive is freed while its source still exists.
  struct Closer {
    archive* a;
    ~Closer() { archive_read_free(a); }
  } closer{a};
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  if (archive_read_open(a, &src, nullptr, source_read, nullptr) != ARCHIVE_OK)
    fail_archive(a, "書庫を読めません");
  std::vector<std::pair<fs::path, std::int64_t>> folder_times;
  for (;;) {
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) fail_archive(a, "書庫が壊れています");
    const char* stored = archive_entry_pathname(e);
    // Decoded before the path check, so that an escaped .. is seen as what it is.
    const std::optional<std::string> name = stored ? name_of_bundle(stored) : std::nullopt;
    if (!name) throw BundleError("書庫の名前が読めません");
    const std::optional<fs::path> target = inside(dest, *name);
    if (!target) throw BundleError("書庫の外を指す名前です: " + *name);
    const auto type = archive_entry_filetype(e);
    std::error_code ec;
    if (type == AE_IFDIR) {
      fs::create_directories(*target, ec);
      if (ec) throw BundleError("フォルダを作れません: " + path_to_utf8(*target));
      if (archive_entry_mtime_is_set(e)) folder_times.emplace_back(*target, archive_entry_mtime(e));
      continue;
    }
    if (type != AE_IFREG) throw BundleError("書庫に知らない種類の項目があります: " + *name);
    fs::create_directories(target->parent_path(), ec);
    extract_file(a, *target);
    // The mask drops the set-user-ID, set-group-ID and sticky bits. Modes and times are best
    // effort, so failures are ignored.
    fs::permissions(*target, static_cast<fs::perms>(archive_entry_perm(e) & 0777), ec);
    if (archive_entry_mtime_is_set(e))
      fs::last_write_time(*target, file_time(archive_entry_mtime(e)), ec);
  }
  // Folder times last: the files written into them moved them on.
  for (auto it = folder_times.rbegin(); it != folder_times.rend(); ++it) {
    std::error_code ec;
    fs::last_write_time(it->first, file_time(it->second), ec);
  }
  return true;
}

fs::path make_unpack_folder() {
  fs::path temp;
  try {
    temp = user_temp_folder();
  } catch (const std::runtime_error& e) {
    throw BundleError(e.what());
  }
  std::error_code ec;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path folder = temp / (std::string(UNPACK_PREFIX) + part_token());
    if (create_folder(folder, ec)) {
      // Only this user may change what the install is about to copy.
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
      return folder;
    }
    // Only a taken name is worth another of the 16 tries; other errors end the loop at once.
    if (ec != std::errc::file_exists) break;
  }
  throw BundleError("一時フォルダを作れません: " + path_to_utf8(temp) +
                    (ec ? "（" + ec.message() + "）" : std::string()));
}

}  // namespace zelmo::installer
