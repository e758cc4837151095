// The recognition cache file grep_ocr_cache.json: what each image read as,
// under the image's path as the system compares paths, with the size and
// whole-second modification time that make the entry valid. One JSON object
// on one line, written through a temporary file and one rename so a crash
// never leaves half a cache. Blocking file access; no shared state; any
// thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/paths.h"

namespace zelmo {

inline constexpr std::string_view OCR_CACHE_FILE = "grep_ocr_cache.json";

// The key of an absolute path: its normal form as the style compares paths
// (on Windows "/" as "\" and lower case, so other letter case or separators
// find the same entry).
std::string ocr_cache_key(std::string_view absolute_path, PathStyle style);

// The key of a path of this system, made absolute first; nothing when it
// cannot be made absolute.
std::optional<std::string> ocr_cache_key_of(const std::string& path);

// What makes an entry valid: the file's size and its modification time in
// seconds since 1970, cut down to a whole number.
struct ImageStamp {
  std::int64_t size = 0;
  std::int64_t mtime = 0;
};

// The stamp of the file now; nothing when it is gone or cannot be read.
std::optional<ImageStamp> image_stamp(const std::string& path);

// True when `entry` is an object whose size and mtime equal the stamp's.
bool ocr_entry_valid(const json& entry, const ImageStamp& stamp);

// A cache entry for text just recognised.
json ocr_entry(const ImageStamp& stamp, const std::string& text);

// The cache as bytes: compact, ", " between members and ": " after keys,
// non-ASCII characters as they are.
std::string ocr_cache_dump(const json& cache);

// The cache in a file's bytes: an empty object for anything but a JSON object
// (a byte order mark included).
json ocr_cache_parse(std::string_view bytes);

// The cache file's content; an empty object when it is missing or unreadable.
json ocr_cache_load(const std::filesystem::path& file);

// Writes the whole cache to "{file}.new" and renames that over the file.
// Throws FileError or std::runtime_error, leaving the old file as it was.
void ocr_cache_save(const std::filesystem::path& file, const json& cache);

}  // namespace zelmo
