// Copy speed of the file operations against coreutils `cp` on the same data
// in one run: one large file and a folder of many small files. Zelmo's copy
// flushes every file to the disk before it takes its name, which `cp` does
// not, so `cp` is timed alone and followed by `sync` on what it wrote.
// Run by hand: bench_copy [folder] (default /tmp/zelmo_bench_copy).
// Single-threaded.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/transfer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t LARGE_BYTES = std::size_t{128} << 20;
constexpr int SMALL_FILES = 2000;
constexpr std::size_t SMALL_BYTES = 4096;
constexpr int RUNS = 3;

void write_file(const fs::path& p, std::size_t size) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(p.c_str());
    std::exit(1);
  }
  std::vector<char> block(std::size_t{1} << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131);
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min(block.size(), size - done);
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
      std::perror("write");
      std::exit(1);
    }
    done += n;
  }
  ::close(fd);
}

// Made once; a later run reuses what is there.
void make_data(const fs::path& dir) {
  fs::create_directories(dir / "small");
  if (!fs::exists(dir / "large.bin") || fs::file_size(dir / "large.bin") != LARGE_BYTES)
    write_file(dir / "large.bin", LARGE_BYTES);
  for (int i = 0; i < SMALL_FILES; ++i) {
    const fs::path p = dir / "small" / ("file_" + std::to_string(i) + ".txt");
    if (!fs::exists(p)) write_file(p, SMALL_BYTES);
  }
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// The best of RUNS timings in milliseconds; `target` is removed before each.
double best_ms(const fs::path& target, const std::function<void()>& copy) {
  double best = 1e300;
  for (int i = 0; i < RUNS; ++i) {
    fs::remove_all(target);
    run("sync");
    const auto t0 = Clock::now();
    copy();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  fs::remove_all(target);
  return best;
}

// `sync_how` makes cp's copy durable like zelmo's: "" (fsync of that file) or
// "-f" (the whole file system, for a folder of files).
void compare(const char* what, const fs::path& src, const fs::path& dst, const char* sync_how) {
  const std::string q_src = "'" + src.string() + "'";
  const std::string q_dst = "'" + dst.string() + "'";
  const double zelmo_ms = best_ms(dst, [&] { zelmo::copy_item(src, dst); });
  const double cp_ms =
      best_ms(dst, [&] { run("cp -r --preserve=mode,timestamps " + q_src + " " + q_dst); });
  const double cp_sync_ms = best_ms(dst, [&] {
    run("cp -r --preserve=mode,timestamps " + q_src + " " + q_dst);
    run(std::string("sync ") + sync_how + " " + q_dst);
  });
  std::printf("%-22s zelmo %8.1f ms | cp %8.1f ms (x%.2f) | cp + sync %8.1f ms (x%.2f)\n", what,
              zelmo_ms, cp_ms, zelmo_ms / cp_ms, cp_sync_ms, zelmo_ms / cp_sync_ms);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/zelmo_bench_copy");
  make_data(dir);
  std::printf("data: %s, best of %d runs; ratios are zelmo / peer\n", dir.c_str(), RUNS);
  compare("large file (128 MiB)", dir / "large.bin", dir / "large_copy.bin", "");
  compare("2000 files of 4 KiB", dir / "small", dir / "small_copy", "-f");
  return 0;
}
