#include "ocr/grep_ocr.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "common/error_text.h"
#include "common/file_io.h"
#include "common/paths.h"
#include "common/text.h"
#include "files/file_times.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

// The file name of the text recognition component, as the reason names it.
constexpr std::string_view OCR_COMPONENT = "zelmo_ocr";
constexpr std::string_view CACHE_FILE = "grep_ocr_cache.json";

// The key of an image: its absolute normal form, compared as the system
// compares paths (so on Windows other letter case or "/" find the same entry).
std::optional<std::string> cache_key(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path_from_utf8(path), ec);
  if (ec) return std::nullopt;
  return compare_key(path_to_utf8(absolute), NATIVE_PATH_STYLE);
}

struct FileStamp {
  std::int64_t size;
  std::int64_t mtime;  // whole seconds since 1970, cut toward zero
};

std::optional<FileStamp> stamp_of(const std::string& path) {
  fs::path p = path_from_utf8(path);
  std::error_code ec;
  std::uintmax_t size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  std::optional<FileTime> time = modification_time(p);
  if (!time) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(size), time->ns / 1'000'000'000};
}

bool number_equals(const json& value, std::int64_t expected) {
  if (value.is_number_integer()) return value.get<std::int64_t>() == expected;
  if (value.is_number_float()) return value.get<double>() == static_cast<double>(expected);
  return false;
}

// Compact JSON with ", " between members and ": " after keys, non-ASCII
// characters as they are: one line a person can still read.
void write_compact(const json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (!first) out += ", ";
      first = false;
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

GrepOcr::GrepOcr(const AppContext& ctx, Settings settings) : ctx_(ctx), cfg_(std::move(settings)) {}

const json& GrepOcr::load() {
  if (cache_) return *cache_;
  cache_ = json::object();
  try {
    std::optional<std::string> bytes = read_file(ctx_.data_file(CACHE_FILE));
    // A byte order mark makes the file malformed, as for every JSON file of
    // the program folder.
    if (bytes && !starts_with(*bytes, "\xEF\xBB\xBF")) {
      json doc = json::parse(*bytes, nullptr, false);
      if (!doc.is_discarded() && doc.is_object()) cache_ = std::move(doc);
    }
  } catch (const std::exception&) {
    // An unreadable cache is an empty one; the next save writes it anew.
  }
  return *cache_;
}

bool GrepOcr::has_cache(const std::string& path) {
  try {
    std::optional<FileStamp> stamp = stamp_of(path);
    std::optional<std::string> key = cache_key(path);
    if (!stamp || !key) return false;
    const json& cache = load();
    auto it = cache.find(*key);
    if (it == cache.end() || !it->is_object()) return false;
    auto size = it->find("size");
    auto mtime = it->find("mtime");
    return size != it->end() && mtime != it->end() && number_equals(*size, stamp->size) &&
           number_equals(*mtime, stamp->mtime);
  } catch (const std::exception&) {
    return false;
  }
}

bool GrepOcr::check() {
  if (!ready_) {
    // This build carries no recognition component, so none can be loaded.
    ready_ = false;
    why_ = std::string(OCR_COMPONENT) + " が見つからない";
  }
  return *ready_;
}

std::string GrepOcr::raw_text(const std::string& path) {
  if (has_cache(path)) {
    const json& entry = load().at(*cache_key(path));
    auto text = entry.find("text");
    return text != entry.end() && text->is_string() ? text->get<std::string>() : std::string();
  }
  // This build recognises nothing (check() is false), so an image without a
  // valid entry has no text to give.
  check();
  throw std::runtime_error(std::string(OCR_UNAVAILABLE));
}

std::string GrepOcr::text(const std::string& path) {
  // The misread dictionary comes with the recognition component.
  return raw_text(path);
}

void GrepOcr::save() {
  if (!dirty_ || !cache_) return;
  const fs::path target = ctx_.data_file(CACHE_FILE);
  fs::path fresh = target;
  fresh += ".new";
  std::string bytes;
  write_compact(*cache_, bytes);
  try {
    write_file_atomic(fresh, bytes);
    std::error_code ec;
    fs::rename(fresh, target, ec);
    if (ec) throw std::runtime_error(path_to_utf8(target) + ": " + system_error_text(ec));
    dirty_ = false;
  } catch (const std::exception& e) {
    ctx_.log(std::string("[ocr] 控えを書けません: ") + e.what());
  }
}

}  // namespace zelmo
