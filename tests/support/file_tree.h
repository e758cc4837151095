// What a folder holds after a file operation, for tests that check nothing
// was lost or left half-written: every file with a short digest of its bytes,
// and the names of unfinished copies. Test-only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo::testing {

// A short stand-in for a file's bytes, so a failure prints a line, not
// megabytes: the size and an FNV-1a hash.
inline std::string digest(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return std::to_string(bytes.size()) + " bytes #" + std::to_string(h);
}

// Every file below `root` (links not followed), by its path relative to
// `root`, with the digest of its bytes; empty when `root` is missing.
inline std::map<std::string, std::string> files_below(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it)
    if (it->is_regular_file())
      out[path_to_utf8(it->path().lexically_relative(root))] = digest(read_bytes(it->path()));
  return out;
}

// Names below `root` that show a copy still in progress.
inline std::vector<std::string> part_names(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it)
    if (it->path().filename().string().find(".zelmo-part-") != std::string::npos)
      out.push_back(path_to_utf8(it->path()));
  return out;
}

}  // namespace zelmo::testing
