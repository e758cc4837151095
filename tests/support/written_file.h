// Waits for a file that a started program writes on its own: its bytes once
// they end with a line break. Test-only; blocks the calling thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/file_io.h"

namespace zelmo::testing {

// The limit only keeps a program that never writes from hanging the run.
inline std::string wait_for_written(const std::filesystem::path& file) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(file)) {
      if (auto bytes = read_file(file); bytes && !bytes->empty() && bytes->back() == '\n')
        return *bytes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "(nothing written)";
}

}  // namespace zelmo::testing
