// What the system tells of one file from its folder entry, without opening
// the file: its attributes (the cloud marks above all), size and kind. The
// image preview asks this before it reads anything, so a cloud-only file is
// recognised without starting its download.
// Blocking file-system call; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zelmo {

struct FileFacts {
  std::uint32_t attributes = 0;  // the Windows attribute bits (Linux: 0)
  std::uint64_t size = 0;
  bool is_dir = false;
};

// The facts of the item `path` leads to, symbolic links followed. Throws
// std::system_error (system category) when it cannot be looked at.
FileFacts file_facts(const std::filesystem::path& path);

// Where a caller takes file facts from: file_facts, or in tests a stand-in
// that presents attributes this system never has (a cloud-only file on Linux).
using FileFactsSource = std::function<FileFacts(const std::filesystem::path&)>;

}  // namespace zelmo
