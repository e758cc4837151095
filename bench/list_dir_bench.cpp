// Folder listing speed on a folder of 100 000 files: the enumeration alone and
// the whole list_dir call (settings, worker thread, records), each against
// `find -maxdepth 1 -printf` reading the same names, sizes and times.
// Run by hand: bench_list_dir [folder] (default /tmp/zelmo_bench_list_dir).
// Single-threaded driver; list_dir starts its own worker.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/methods/files.h"
#include "common/app_context.h"
#include "common/json.h"
#include "common/paths.h"
#include "files/listing.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FILES = 100000;
constexpr int RUNS = 5;

// Fills the folder once; a later run reuses it when the count is right.
void make_folder(const fs::path& dir) {
  fs::create_directories(dir);
  int have = 0;
  for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++have;
  if (have == FILES) return;
  std::printf("creating %d files in %s ...\n", FILES, dir.c_str());
  for (int i = 0; i < FILES; ++i) {
    const std::string p = (dir / ("file_" + std::to_string(i) + ".txt")).string();
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror(p.c_str());
      std::exit(1);
    }
    std::string body(static_cast<size_t>(i % 100), 'x');
    if (::write(fd, body.data(), body.size()) < 0) std::perror("write");
    ::close(fd);
  }
}

// The best of RUNS timings, in milliseconds.
template <class F>
double best_ms(F&& f) {
  double best = 1e300;
  for (int i = 0; i < RUNS; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/zelmo_bench_list_dir");
  make_folder(dir);
  const fs::path prog =
      fs::temp_directory_path() / ("zelmo_bench_prog_" + std::to_string(::getpid()));
  fs::create_directories(prog);
  // A generous limit: the bench measures reading, not the timeout.
  std::ofstream(prog / "zelmo_app.ini") << "[behavior]\ntimeout_sec = 120\n";
  zelmo::AppContext ctx(prog);
  zelmo::PendingReads pending;

  size_t entries = 0, items = 0;
  const double read_ms = best_ms([&] {
    entries = zelmo::read_dir_entries(dir.string(), zelmo::Links::follow).entries.size();
  });
  const double records_ms = best_ms([&] {
    auto r = zelmo::read_dir_entries(dir.string(), zelmo::Links::follow);
    zelmo::json records = zelmo::json::array();
    for (const auto& e : zelmo::shown_entries(r.entries, zelmo::NATIVE_PATH_STYLE, false))
      records.push_back(zelmo::item_record(e));
    items = records.size();
  });
  const double call_ms = best_ms([&] {
    zelmo::json r = zelmo::listing_json(zelmo::list_dir(ctx, pending, dir.string(), std::nullopt));
    items = r.contains("items") ? r["items"].size() : 0;
  });
  const std::string find =
      "find '" + dir.string() + "' -maxdepth 1 -printf '%f %s %T@\\n' > /dev/null";
  const double find_ms = best_ms([&] {
    if (std::system(find.c_str()) != 0) std::fprintf(stderr, "find failed\n");
  });
  fs::remove_all(prog);

  std::printf("folder: %s (%zu entries, %zu items listed), best of %d runs\n", dir.c_str(), entries,
              items, RUNS);
  std::printf("find -maxdepth 1 -printf      %8.1f ms\n", find_ms);
  std::printf("read_dir_entries              %8.1f ms  (x%.2f of find)\n", read_ms,
              read_ms / find_ms);
  std::printf("read_dir_entries + records    %8.1f ms  (x%.2f of find)\n", records_ms,
              records_ms / find_ms);
  std::printf("list_dir (whole call)         %8.1f ms  (x%.2f of find)\n", call_ms,
              call_ms / find_ms);
  return 0;
}
