/*
 * Turns image paths and file stamps into cache keys and entries, and carries the whole cache
 * between a JSON object and its file. A lookup needs the key of the path and the file's present
 * stamp, and an entry counts only while both stored numbers equal that stamp. Loading answers
 * every failure with an empty object, which costs no more than new recognition, whereas saving
 * throws so that the caller can keep its entries and try again.
 */
#include "ocr/ocr_cache.h"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "common/error_text.h"
#include "common/file_io.h"
#include "common/text.h"
#include "files/file_times.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

// A stored 1700000000.0 equals the stamp 1700000000, but the string "11" never equals 11, so such
// an entry counts as stale.
bool number_equals(const json& value, std::int64_t expected) {
  if (value.is_number_integer()) return value.get<std::int64_t>() == expected;
  if (value.is_number_float()) return value.get<double>() == static_cast<double>(expected);
  return false;
}

// Walks objects and arrays itself because the library's compact dump puts no space after commas
// and colons. Only keys and plain values go through dump().
void write_compact(const json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (!first) out += ", ";
      first = false;
      // Invalid UTF-8 in a key becomes the replacement character; the default handler would throw
      // and the whole cache would stay unwritten.
      out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
      out += ": ";
      write_compact(member, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const json& item : value) {
      if (!first) out += ", ";
      first = false;
      write_compact(item, out);
    }
    out += ']';
  } else {
    out += value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

std::string ocr_cache_key(std::string_view absolute_path, PathStyle style) {
  return compare_key(absolute_path, style);
}

std::optional<std::string> ocr_cache_key_of(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path absolute = fs::absolute(path_from_utf8(path), ec);
  if (ec) return std::nullopt;
  return ocr_cache_key(path_to_utf8(absolute), NATIVE_PATH_STYLE);
}

std::optional<ImageStamp> image_stamp(const std::string& path) {
  const fs::path p = path_from_utf8(path);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  const std::optional<FileTime> time = modification_time(p);
  if (!time) return std::nullopt;
  // Cut toward zero, the way the entries have always been written.
  return ImageStamp{static_cast<std::int64_t>(size), time->ns / 1'000'000'000};
}

bool ocr_entry_valid(const json& entry, const ImageStamp& stamp) {
  if (!entry.is_object()) return false;
  const auto size = entry.find("size");
  const auto mtime = entry.find("mtime");
  return size != entry.end() && mtime != entry.end() && number_equals(*size, stamp.size) &&
         number_equals(*mtime, stamp.mtime);
}

json ocr_entry(const ImageStamp& stamp, const std::string& text) {
  return {{"size", stamp.size}, {"mtime", stamp.mtime}, {"text", text}};
}

std::string ocr_cache_dump(const json& cache) {
  std::string out;
  write_compact(cache, out);
  return out;
}

json ocr_cache_parse(std::string_view bytes) {
  // A byte order mark makes the file malformed, as for every JSON file of the
  // program folder.
  if (starts_with(bytes, "\xEF\xBB\xBF")) return json::object();
  // With exceptions switched off, malformed input comes back as a discarded value, which the next
  // line tests.
  json doc = json::parse(bytes, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return json::object();
  return doc;
}

json ocr_cache_load(const fs::path& file) {
  try {
    const std::optional<std::string> bytes = read_file(file);
    if (bytes) return ocr_cache_parse(*bytes);
  } catch (const std::exception&) {
    // An unreadable cache is an empty one; the next save writes it anew.
  }
  return json::object();
}

void ocr_cache_save(const fs::path& file, const json& cache) {
  fs::path fresh = file;
  // The temporary file lies beside the cache, so the rename stays within one folder.
  fresh += ".new";
  write_file_atomic(fresh, ocr_cache_dump(cache));
  std::error_code ec;
  fs::rename(fresh, file, ec);
  if (ec) throw std::runtime_error(path_to_utf8(file) + ": " + system_error_text(ec));
}

}  // namespace zelmo
