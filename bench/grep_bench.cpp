// Content-search speed against ripgrep on the same files, in one run: literal
// text, caseless literal text and a regular expression, over UTF-8/UTF-16
// files and over Shift_JIS files (rg -E sjis). Zelmo's side twice: the real
// bridge call `grep` (what the page waits for: listing, reading, decoding,
// searching, the answer's JSON) and the text reader alone (read the file,
// detect and decode, search it), with the time of each stage.
// Run by hand: bench_grep [corpus folder] (default /tmp/zelmo_grep_corpus).
// Single-threaded, like rg -j1.

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/methods/search.h"
#include "common/app_context.h"
#include "common/file_io.h"
#include "grep_corpus.h"
#include "search/pattern.h"
#include "search/text_search.h"
#include "search/text_sniff.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int RUNS = 3;
constexpr std::size_t HIT_TEXT = 1000;
constexpr std::size_t MAX_HITS = 20000;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Hit {
  std::string path;
  std::int64_t line;
  std::string text;
  zelmo::GrepCols cols;
};

struct Stages {
  double list = 0, read = 0, sniff = 0, search = 0;
};

// What one search over the folder keeps, as the engine keeps it: the file
// list sorted first, hits with their text cut, skipped files counted.
std::size_t zelmo_reader(const fs::path& folder, const zelmo::GrepPattern& pattern, Stages& st) {
  auto t = Clock::now();
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  st.list += seconds_since(t);
  std::vector<Hit> hits;
  std::size_t skipped = 0;
  for (const auto& path : files) {
    if (hits.size() >= MAX_HITS) break;
    t = Clock::now();
    const auto bytes = zelmo::read_file(path);
    st.read += seconds_since(t);
    if (!bytes) continue;
    t = Clock::now();
    const auto text = zelmo::sniff_text(*bytes);
    st.sniff += seconds_since(t);
    if (!text) {
      ++skipped;
      continue;
    }
    t = Clock::now();
    const std::string name = zelmo::path_to_utf8(path);
    zelmo::grep_text(*text, pattern, [&](std::int64_t line, std::string_view s, zelmo::GrepCols c) {
      hits.push_back({name, line, std::string(s.substr(0, HIT_TEXT)), std::move(c)});
      return hits.size() < MAX_HITS;
    });
    st.search += seconds_since(t);
  }
  return hits.size();
}

// Runs rg and counts the lines it prints (one per matching line). Reading
// the pipe keeps rg from taking its shortcut for output to /dev/null.
std::size_t run_rg(const std::string& args, const fs::path& folder) {
  const std::string cmd = "rg -j1 --no-config -n " + args + " '" + folder.string() + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) {
    std::perror("popen rg");
    std::exit(1);
  }
  std::size_t lines = 0;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    lines += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
  const int rc = pclose(pipe);
  if (rc == -1 || (WEXITSTATUS(rc) != 0 && WEXITSTATUS(rc) != 1)) {
    std::fprintf(stderr, "rg failed (%d): %s\n", rc, cmd.c_str());
    std::exit(1);
  }
  return lines;
}

// Processor seconds (user and system) of this process or of its finished
// children: on a machine shared with other work they vary far less than the
// wall clock.
double cpu_seconds(int who) {
  rusage u{};
  if (getrusage(who, &u) != 0) {
    std::perror("getrusage");
    std::exit(1);
  }
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

struct Timing {
  double wall = 1e300;
  double cpu = 1e300;
};

// Best of RUNS after one warm-up run; `who` names whose processor time counts.
template <class F>
Timing best_of(int who, F&& f) {
  f();
  Timing best;
  for (int i = 0; i < RUNS; ++i) {
    const auto t0 = Clock::now();
    const double c0 = cpu_seconds(who);
    f();
    best.cpu = std::min(best.cpu, cpu_seconds(who) - c0);
    best.wall = std::min(best.wall, seconds_since(t0));
  }
  return best;
}

// The bridge with the search methods, in a program folder of its own whose
// settings allow the most hits and name the corpus's extensions.
struct BridgeSide {
  explicit BridgeSide(const fs::path& here) : ctx(here) {
    fs::create_directories(here);
    zelmo::write_file_atomic(here / "zelmo_app.ini",
                             "[settings]\ngrep_max = 20000\ngrep_max_mb = 100\n");
    zelmo::register_search_methods(bridge, ctx);
  }
  // Answers the number of hits; the search must succeed.
  std::size_t grep(const fs::path& folder, const char* pattern, bool regex, bool match_case) {
    const zelmo::json opts = {{"case", match_case}, {"regex", regex}};
    const auto out = bridge.call("grep", zelmo::json::array({folder.string(), pattern, opts}));
    if (out.kind != zelmo::CallOutcome::Kind::ok || !out.value.value("ok", false)) {
      std::fprintf(stderr, "grep failed: %s %s\n", out.error.c_str(), out.value.dump().c_str());
      std::exit(1);
    }
    return out.value["hits"].size();
  }
  zelmo::AppContext ctx;
  zelmo::Bridge bridge;
};

struct Case {
  const char* name;
  const char* subset;
  const char* pattern;
  bool regex;
  bool match_case;
  std::string rg_args;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/zelmo_grep_corpus");
  zelmo::bench::make_corpus(root);
  std::uintmax_t bytes = 0;
  std::size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) bytes += e.file_size(), ++count;
  std::printf("corpus: %zu files, %.0f MB in %s\n\n", count, bytes / 1e6, root.c_str());

  using zelmo::bench::CASELESS;
  using zelmo::bench::LITERAL;
  using zelmo::bench::REGEX;
  const std::string q = "'";
  const Case cases[] = {
      {"literal", "utf", LITERAL, false, true, "-F " + q + LITERAL + q},
      {"caseless literal", "utf", CASELESS, false, false, "-i -F " + q + CASELESS + q},
      {"regex", "utf", REGEX, true, true, q + REGEX + q},
      {"literal", "sjis", LITERAL, false, true, "-E sjis -F " + q + LITERAL + q},
      {"caseless literal", "sjis", CASELESS, false, false, "-E sjis -i -F " + q + CASELESS + q},
      {"regex", "sjis", REGEX, true, true, "-E sjis " + q + REGEX + q},
  };
  BridgeSide side(fs::temp_directory_path() / "zelmo_grep_bench_app");
  std::printf("%-17s %-5s %-12s %6s %7s %8s %8s %6s %8s %8s %6s\n", "case", "files", "zelmo side",
              "hits", "rg hits", "cpu s", "rg cpu s", "ratio", "wall s", "rg wall", "ratio");
  for (const auto& c : cases) {
    const fs::path folder = root / c.subset;
    const zelmo::GrepPattern pattern(c.pattern, c.regex, c.match_case);
    std::size_t hits = 0;
    Stages st;
    const Timing z = best_of(RUSAGE_SELF, [&] {
      st = Stages{};
      hits = zelmo_reader(folder, pattern, st);
    });
    std::size_t bridge_hits = 0;
    const Timing b = best_of(
        RUSAGE_SELF, [&] { bridge_hits = side.grep(folder, c.pattern, c.regex, c.match_case); });
    std::size_t rg_hits = 0;
    const Timing r = best_of(RUSAGE_CHILDREN, [&] { rg_hits = run_rg(c.rg_args, folder); });
    std::printf("%-17s %-5s %-12s %6zu %7zu %8.3f %8.3f %5.2fx %8.3f %8.3f %5.2fx\n", c.name,
                c.subset, "bridge grep", bridge_hits, rg_hits, b.cpu, r.cpu, b.cpu / r.cpu, b.wall,
                r.wall, b.wall / r.wall);
    std::printf("%-17s %-5s %-12s %6zu %7zu %8.3f %8.3f %5.2fx %8.3f %8.3f %5.2fx\n", c.name,
                c.subset, "reader only", hits, rg_hits, z.cpu, r.cpu, z.cpu / r.cpu, z.wall, r.wall,
                z.wall / r.wall);
    std::printf(
        "%-17s %-5s   wall s of the last run: list %.3f  read %.3f  decode %.3f  search %.3f\n", "",
        "", st.list, st.read, st.sniff, st.search);
  }
  return 0;
}
