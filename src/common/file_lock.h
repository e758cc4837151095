// One process-wide lock per file, for the read-change-write cycles of the
// program's own text files (the settings file, the recent-folders list): two
// bridge calls that change the same file at once take turns, so neither
// change is lost. Any thread; the lock is held until the guard goes.
#pragma once

#include <filesystem>
#include <mutex>

namespace zelmo {

// Blocks until this thread holds the lock of `path` (the same file named by
// another spelling of its absolute path shares the lock).
std::unique_lock<std::mutex> lock_file_for_update(const std::filesystem::path& path);

}  // namespace zelmo
