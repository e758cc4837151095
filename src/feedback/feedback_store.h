// The saved copy of a report: a dated folder under the saved-copies folder
// with 本文.txt and the pictures, decoded from the form's data URLs and kept
// within the size limits, and pruning to the newest copies. Blocking file
// work; safe from any thread, except that two reports of one kind within the
// same second share a folder and the later one's files replace the earlier's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace zelmo::feedback {

inline constexpr std::uint64_t IMAGE_LIMIT = 8 * 1024 * 1024;
inline constexpr std::uint64_t TOTAL_LIMIT = 20 * 1024 * 1024;
inline constexpr std::size_t KEEP_COPIES = 30;

struct DecodedImage {
  std::string name;
  std::string mime;
  std::string bytes;
};

struct StoredImage {
  std::filesystem::path path;
  std::string name;
  std::string mime;
};

struct StoreResult {
  std::filesystem::path folder;  // empty when no copy could be made
  std::vector<StoredImage> images;
  std::vector<std::string> notes;
};

// Base64 as browsers write it: blanks and characters outside the alphabet
// are ignored; nothing when the "=" fill at the end is wrong.
std::optional<std::string> decode_base64(std::string_view text);

// A picture of the payload; nothing when its data is not Base64.
std::optional<DecodedImage> _decode_image(const json& record);

// A name safe as one file or folder name: every run of characters Windows
// refuses in names (and control characters) becomes "_".
std::string safe_file_name(std::string_view name);

// The saved-copies folder name for an application name.
std::string app_folder_name(std::string_view app);

// Writes the copy of one report into `save_dir`, in a folder named from
// `stamp` (local time as %Y%m%d_%H%M%S) and the kind, then prunes.
StoreResult store_copy(const std::filesystem::path& save_dir, const json& payload,
                       std::string_view subject, std::string_view body, std::string_view stamp);

// Removes the oldest saved copies beyond `keep`; other entries stay.
void _prune(const std::filesystem::path& save_dir, std::size_t keep = KEEP_COPIES);

}  // namespace zelmo::feedback
