// Bridge round trip over the loopback transport: how many calls of a trivial
// method a page can make per second, and their latency, against a plain
// httplib server that answers the same JSON without the bridge.
// Run by hand (see README.md); single-threaded driver, servers on their own threads.

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "web/bridge.h"
#include "web/http/loopback_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// These calls run before the clock starts, so connection set-up and first-call costs stay out of
// both the latencies and the total.
constexpr int WARM_UP_CALLS = 200;
constexpr const char* PAGE =
    "<!doctype html><meta charset=utf-8><title>bridge round trip</title><p>bench</p>\n";

struct Stats {
  double calls_per_second = 0;
  double p50_us = 0;
  double p99_us = 0;
};

// Takes its own copy because sorting reorders it. It needs at least one latency, as size() - 1
// would wrap on an empty vector; main keeps to this by refusing calls <= 0.
Stats summarize(std::vector<double> latencies_us, double total_seconds) {
  std::sort(latencies_us.begin(), latencies_us.end());
  // Picks a measured sample by rounding the rank down, without interpolation: with 10000 samples,
  // 0.99 * 9999 = 9899.01 gives index 9899, and the median is index 4999.
  const auto at = [&](double q) {
    return latencies_us[static_cast<size_t>(q * static_cast<double>(latencies_us.size() - 1))];
  };
  return {static_cast<double>(latencies_us.size()) / total_seconds, at(0.50), at(0.99)};
}

void print_row(const char* client, const char* server, const Stats& s) {
  std::printf("%-9s %-7s %12.0f %10.1f %10.1f\n", client, server, s.calls_per_second, s.p50_us,
              s.p99_us);
}

// Sequential calls over one keep-alive connection, as the page makes them
// when it awaits each answer.
Stats run_cpp_client(int port, const std::string& token, int calls) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  // Without this, Nagle's algorithm may hold back a small write until the previous one is
  // acknowledged, and that wait would swamp the round trip.
  client.set_tcp_nodelay(true);
  const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
  const std::string body = R"(["ping"])";
  const auto one = [&] {
    auto res = client.Post("/api/echo", headers, body, "application/json");
    // The reply is compared as raw JSON text, quotes included. A wrong answer or no answer throws
    // and ends the benchmark, so a quick failure cannot pass for a quick call.
    if (!res || res->status != 200 || res->body != R"("ping")")
      throw std::runtime_error(
          "echo failed: " +
          (res ? std::to_string(res->status) + " " + res->body : httplib::to_string(res.error())));
  };
  for (int i = 0; i < WARM_UP_CALLS; ++i) one();

  std::vector<double> latencies;
  // Reserved up front so that no push_back reallocates inside the timed loop.
  latencies.reserve(static_cast<size_t>(calls));
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    const auto t0 = Clock::now();
    one();
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  // The total also covers the clock reads and push_back, so calls per second comes out slightly
  // below what the mean latency alone would give.
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  return summarize(std::move(latencies), total);
}

// The same answers from httplib alone: no token, no bridge, no thread per call.
class PeerServer {
 public:
  explicit PeerServer(const fs::path& page_file) {
    server_.set_tcp_nodelay(true);
    // httplib closes a connection after this many requests; the default 10000 calls plus 200
    // warm-ups fit on one connection.
    server_.set_keep_alive_max_count(100000);
    server_.set_keep_alive_timeout(1);
    // The path is captured by value because the handler outlives the constructor's reference
    // parameter.
    server_.Get("/", [page_file](const httplib::Request&, httplib::Response& res) {
      std::ifstream in(page_file, std::ios::binary);
      res.set_content(std::string(std::istreambuf_iterator<char>(in), {}),
                      "text/html; charset=utf-8");
    });
    server_.Post("/api/echo", [](const httplib::Request& req, httplib::Response& res) {
      const zelmo::json args = zelmo::json::parse(req.body);
      res.set_content(
          zelmo::arg_json(args, 0).dump(-1, ' ', false, zelmo::json::error_handler_t::replace),
          "application/json; charset=utf-8");
    });
    // The system picks a free port. Failure throws before the thread starts, so no joinable thread
    // is left to destroy.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("peer server cannot bind");
    // listen_after_bind() blocks until stop(), hence the thread. The wait below ensures the server
    // is up before a client connects or the destructor calls stop().
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes listen_after_bind() return so that join() can finish; destroying a thread that is
  // still joinable would terminate the process.
  ~PeerServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Inside single quotes the shell treats everything but a quote literally, so each quote closes the
// string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--calls N] [--chromium]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 10000;
  bool chromium = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--chromium")
      chromium = true;
    else if (arg == "--calls" && i + 1 < argc)
      calls = std::atoi(argv[++i]);
    else
      return usage(argv[0]);
  }
  // atoi gives 0 for text that is not a number, so "--calls abc" ends here too.
  if (calls <= 0) return usage(argv[0]);

  // mkdtemp replaces the X characters in place, so it needs a writable string, which then holds
  // the real folder name.
  std::string dir_template = (fs::temp_directory_path() / "zelmo_bench_XXXXXX").string();
  if (!mkdtemp(dir_template.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = dir_template;
  const fs::path page_file = dir / "page.html";
  // The temporary stream closes at the end of this statement, so the page is written out before
  // either server can read it.
  std::ofstream(page_file, std::ios::binary) << PAGE;
  int status = 0;
  try {
    const zelmo::AppContext ctx(dir);
    zelmo::Bridge bridge;
    // Uses the same arg_json call as the peer's handler, so the two rows differ in the path around
    // it rather than in the work done.
    bridge.add("echo", [](const zelmo::json& args) { return zelmo::arg_json(args, 0); });
    zelmo::LoopbackServer server(bridge, page_file, ctx, nullptr);
    const std::string url = server.start(0);
    if (url.empty()) throw std::runtime_error("loopback server cannot bind");
    const std::string token = url.substr(url.find("token=") + 6);
    PeerServer peer(page_file);

    std::printf(
        "bridge round trip: %d sequential calls of \"echo\" per row, one keep-alive "
        "connection, %u cores\n",
        calls, std::thread::hardware_concurrency());
    std::printf("%-9s %-7s %12s %10s %10s\n", "client", "server", "calls/s", "p50 µs", "p99 µs");
    const Stats bridged = run_cpp_client(server.port(), token, calls);
    print_row("C++", "bridge", bridged);
    // The peer's handler does not look at the token; it is sent so that both servers receive the
    // same headers and body.
    const Stats plain = run_cpp_client(peer.port(), token, calls);
    print_row("C++", "peer", plain);
    std::printf("C++       bridge/peer calls/s ratio: %.2f\n",
                bridged.calls_per_second / plain.calls_per_second);
    // The node process writes to the same output on its own, so rows still buffered here could
    // otherwise appear after its rows.
    std::fflush(stdout);

    if (chromium) {
      const std::string peer_url =
          "http://127.0.0.1:" + std::to_string(peer.port()) + "/?token=" + token;
      const std::string command = "node " + shell_quote(ZELMO_BENCH_DIR "/chromium_roundtrip.mjs") +
                                  " --calls " + std::to_string(calls) + " " + shell_quote(url) +
                                  " " + shell_quote(peer_url);
      // Blocks while both servers keep running for the page. The result is a wait status, so an
      // exit code of 1 prints as 256.
      const int rc = std::system(command.c_str());
      if (rc != 0) {
        std::fprintf(stderr, "the Chromium run failed (%d); see README.md for its set-up\n", rc);
        status = 1;
      }
    }
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    status = 1;
  }
  // With an error_code, a failed clean-up neither throws nor changes the exit status.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
