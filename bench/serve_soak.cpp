// Soak check of the loopback transport: starts the real program with --serve in
// a temporary copy of its program folder, makes many mixed bridge calls from
// several threads and prints the program's resident memory before, during and
// after, with the growth per 1000 calls. Run by hand (see README.md); Linux
// only (reads /proc); bounded by a call count and a time limit.

#include <httplib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  fs::path program;
  long calls = 20000;
  int threads = 8;
  int max_seconds = 1800;
  int files = 300;
  size_t big_body = 1u << 20;
  bool heap = false;
};

[[noreturn]] void usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--program DIST/zelmo_app] [--calls N] [--threads N]\n"
               "          [--max-seconds N] [--files N] [--big-body BYTES] [--heap]\n",
               self);
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--heap") {
      o.heap = true;
      continue;
    }
    if (i + 1 >= argc) usage(argv[0]);
    const char* v = argv[++i];
    if (a == "--program")
      o.program = v;
    else if (a == "--calls")
      o.calls = std::atol(v);
    else if (a == "--threads")
      o.threads = std::atoi(v);
    else if (a == "--max-seconds")
      o.max_seconds = std::atoi(v);
    else if (a == "--files")
      o.files = std::atoi(v);
    else if (a == "--big-body")
      o.big_body = static_cast<size_t>(std::atoll(v));
    else
      usage(argv[0]);
  }
  if (o.program.empty()) {
    // The sanitizer build's program folder when there is one: that is where
    // memory growth is worth hunting.
    const fs::path asan = fs::path(ZELMO_SOURCE_DIR) / "build" / "asan" / "dist" / "zelmo_app";
    o.program = fs::exists(asan) ? asan : fs::path(ZELMO_SOURCE_DIR) / "dist" / "zelmo_app";
  }
  if (o.calls <= 0 || o.threads <= 0 || o.max_seconds <= 0) usage(argv[0]);
  return o;
}

// A temporary folder removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "zelmo_soak_XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The program, started in its own copy of the program folder with no display,
// so that it serves on loopback and prints its address first.
class Program {
 public:
  Program(const fs::path& exe, const fs::path& temp) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("TEMP", temp.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", temp.c_str(), 1);
      // The process is ended by a signal, so a leak report at exit would
      // never come; what grows shows in its resident memory instead.
      if (!std::getenv("ASAN_OPTIONS")) ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      ::execl(exe.c_str(), exe.c_str(), "--serve", static_cast<char*>(nullptr));
      std::perror("exec");
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  pid_t pid() const { return pid_; }

  // The first line of standard output (the address) without its line end
  // (LF, or CR LF from a Windows program), or nothing.
  std::optional<std::string> first_line() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1) {
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      line.push_back(c);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

struct Memory {
  long rss_kb = -1;
  long hwm_kb = -1;
  long threads = -1;
  long long heap_bytes = -1;  // live heap as the sanitizer counts it, when asked
};

// The bytes a sanitizer build has handed out and not yet been given back,
// asked through gdb: unlike resident memory it ignores the sanitizer's
// quarantine and caches, so growth in it is the program's own. -1 when the
// program is not a sanitizer build or gdb cannot ask.
long long sanitizer_heap_bytes(pid_t pid) {
  const std::string command =
      "gdb -p " + std::to_string(pid) +
      " -batch -nx -ex 'call (long)__sanitizer_get_current_allocated_bytes()'"
      " 2>/dev/null";
  FILE* gdb = ::popen(command.c_str(), "r");
  if (!gdb) return -1;
  long long bytes = -1;
  char line[512];
  while (std::fgets(line, sizeof(line), gdb)) {
    long long value;
    if (std::sscanf(line, "$1 = %lld", &value) == 1) bytes = value;
  }
  ::pclose(gdb);
  return bytes;
}

Memory memory_of(pid_t pid) {
  Memory m;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:")
      in >> m.rss_kb;
    else if (key == "VmHWM:")
      in >> m.hwm_kb;
    else if (key == "Threads:")
      in >> m.threads;
    std::string rest;
    std::getline(in, rest);
  }
  return m;
}

void print_memory(const char* when, long calls, const Memory& m) {
  std::printf("%-8s %8ld calls  VmRSS %8.1f MiB  VmHWM %8.1f MiB  threads %4ld", when, calls,
              static_cast<double>(m.rss_kb) / 1024, static_cast<double>(m.hwm_kb) / 1024,
              m.threads);
  if (m.heap_bytes >= 0)
    std::printf("  heap %8.2f MiB", static_cast<double>(m.heap_bytes) / (1024 * 1024));
  std::printf("\n");
  std::fflush(stdout);
}

// One kind of call in the mix, with the answer it must get.
struct Kind {
  const char* name;
  std::string method;
  std::string body;
  bool right_token;
  int status;
};

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::vector<Kind> make_mix(const fs::path& folder, size_t big_body) {
  const std::string dir = json_string(folder.string());
  std::vector<Kind> mix = {
      {"list_dir", "list_dir", "[" + dir + "]", true, 200},
      {"get_settings", "get_settings", "[]", true, 200},
      {"recent_add", "recent_add", "[" + dir + "]", true, 200},
      {"recent_list", "recent_list", "[]", true, 200},
      {"unknown method", "no_such_method", "[]", true, 404},
      {"bad JSON", "get_settings", "[\"a\",", true, 400},
      {"wrong token", "get_settings", "[]", false, 401},
      // Extra arguments are ignored, so the whole body is read and parsed.
      {"big body", "get_settings", "[" + json_string(std::string(big_body, 'x')) + "]", true, 200},
  };
  return mix;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = parse_options(argc, argv);
  if (!fs::exists(opt.program)) {
    std::fprintf(stderr, "no program at %s (build it first, see bench/README.md)\n",
                 opt.program.c_str());
    return 1;
  }

  TempFolder temp;
  const fs::path app = temp.path() / "app";
  fs::copy(opt.program.parent_path(), app,
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const char* own : {"zelmo_app.log", "zelmo_recent.txt"}) fs::remove(app / own);
  // Only the page build fills dist/ with the page; a sanitizer build's
  // program folder borrows it from there.
  const fs::path page = app / "_internal" / "zelmo.html";
  const fs::path built_page = fs::path(ZELMO_SOURCE_DIR) / "dist" / "_internal" / "zelmo.html";
  if (!fs::exists(page) && fs::exists(built_page)) {
    fs::copy_file(built_page, page);
    std::printf("page     %s\n", built_page.c_str());
  }
  const fs::path folder = temp.path() / "フォルダー";
  fs::create_directory(folder);
  for (int i = 0; i < opt.files; ++i) {
    std::ofstream(folder / ("書類_" + std::to_string(i) + ".txt")) << "内容 " << i << "\n";
  }

  Program program(app / opt.program.filename(), temp.path());
  const auto line = program.first_line();
  if (!line || line->find("token=") == std::string::npos) {
    std::fprintf(stderr, "the program printed no address\n");
    return 1;
  }
  const int port = std::stoi(line->substr(line->find(":", 7) + 1));
  const std::string token = line->substr(line->find("token=") + 6);
  std::printf("program  %s (pid %d, port %d)\n", opt.program.c_str(), program.pid(), port);
  std::printf(
      "mix      %ld calls from %d threads, %d files in the listed folder, big body %zu "
      "bytes\n",
      opt.calls, opt.threads, opt.files, opt.big_body);

  const std::vector<Kind> mix = make_mix(folder, opt.big_body);
  std::mutex failures_mutex;
  std::map<std::string, long> failures;
  // Time spent per kind of call, to tell a slow kind from a slow program.
  std::vector<std::atomic<long long>> kind_micros(mix.size());
  std::vector<std::atomic<long>> kind_calls(mix.size());
  const auto deadline = Clock::now() + std::chrono::seconds(opt.max_seconds);

  // Calls numbered from `first` to `last` - 1, shared out among the threads.
  const auto run = [&](long first, long last) {
    std::atomic<long> next{first};
    std::vector<std::thread> threads;
    for (int t = 0; t < opt.threads; ++t) {
      threads.emplace_back([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);  // as browsers do
        client.set_read_timeout(std::chrono::seconds(60));
        const httplib::Headers right = {{"Authorization", "Bearer " + token}};
        const httplib::Headers wrong = {{"Authorization", "Bearer " + std::string(32, '0')}};
        for (long i; (i = next++) < last && Clock::now() < deadline;) {
          const size_t kind = static_cast<size_t>(i) % mix.size();
          const Kind& k = mix[kind];
          const auto t0 = Clock::now();
          auto res = client.Post("/api/" + k.method, k.right_token ? right : wrong, k.body,
                                 "application/json");
          kind_micros[kind] +=
              std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
          ++kind_calls[kind];
          if (!res || res->status != k.status) {
            std::lock_guard lock(failures_mutex);
            ++failures[std::string(k.name) + ": " +
                       (res ? "HTTP " + std::to_string(res->status)
                            : httplib::to_string(res.error()))];
          }
        }
      });
    }
    for (auto& t : threads) t.join();
    return std::min(next.load(), last) - first;
  };

  // A first round lets allocator pools, thread stacks and caches settle, so
  // that what follows shows growth per call rather than start-up.
  const long warm_up = std::max<long>(opt.calls / 20, static_cast<long>(mix.size()) * 10);
  run(0, warm_up);
  const auto measure = [&] {
    Memory m = memory_of(program.pid());
    if (opt.heap) m.heap_bytes = sanitizer_heap_bytes(program.pid());
    return m;
  };
  const Memory before = measure();
  print_memory("before", 0, before);

  const auto start = Clock::now();
  long done = 0;
  constexpr int STEPS = 10;
  for (int step = 1; step <= STEPS && Clock::now() < deadline; ++step) {
    const long until = opt.calls * step / STEPS;
    done += run(warm_up + done, warm_up + until);
    print_memory("during", done, measure());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const Memory after = measure();
  print_memory("after", done, after);

  std::printf("growth   %+.1f KiB per 1000 calls (VmRSS), %.0f calls/s\n",
              done > 0 ? static_cast<double>(after.rss_kb - before.rss_kb) * 1000.0 /
                             static_cast<double>(done)
                       : 0.0,
              seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
  if (before.heap_bytes >= 0 && after.heap_bytes >= 0 && done > 0) {
    std::printf("growth   %+.1f KiB per 1000 calls (live heap)\n",
                static_cast<double>(after.heap_bytes - before.heap_bytes) / 1024 * 1000.0 /
                    static_cast<double>(done));
  } else if (opt.heap) {
    std::printf("heap     not available (not a sanitizer build, or no gdb)\n");
  }
  if (done < opt.calls)
    std::printf("stopped  after %d s with %ld calls made\n", opt.max_seconds, done);
  for (size_t k = 0; k < mix.size(); ++k) {
    if (kind_calls[k] == 0) continue;
    std::printf("latency  %-15s %8.2f ms on average\n", mix[k].name,
                static_cast<double>(kind_micros[k]) / 1000.0 / static_cast<double>(kind_calls[k]));
  }
  if (failures.empty()) {
    std::printf("answers  all as expected\n");
  } else {
    for (const auto& [what, count] : failures)
      std::printf("UNEXPECTED %s (%ld)\n", what.c_str(), count);
  }
  return failures.empty() ? 0 : 1;
}
