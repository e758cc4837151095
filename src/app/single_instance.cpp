#include "app/single_instance.h"

#include <thread>

#include "app/methods/drop_in.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/lines.h"
#include "common/text.h"
#include "config/expand.h"
#include "web/bridge.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

void sleep_for(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

std::string launch_path(const AppContext& ctx, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    std::string p = expand(ctx, arg);
    if (p.empty() || p[0] == '-') continue;
    std::error_code ec;
    // The running instance has another working folder: a relative argument
    // must reach it as a full path.
    fs::path full = fs::absolute(path_from_utf8(p), ec).lexically_normal();
    if (ec) continue;
    if (fs::is_directory(full, ec)) {
      std::string s = path_to_utf8(full);
      if (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
      return s;
    }
    if (fs::exists(full, ec)) return path_to_utf8(full.parent_path());
  }
  return "";
}

fs::path request_file(const AppContext& ctx) {
  std::string temp = env_value("TEMP").value_or("");
  return (temp.empty() ? ctx.here() : path_from_utf8(temp)) / REQ_FILE;
}

bool hand_over(const AppContext& ctx, const std::string& path, const HandOverTiming& timing) {
  allow_set_foreground();
  const fs::path req = request_file(ctx);
  try {
    append_file(req, (path.empty() ? std::string("*") : path) + "\r\n");
  } catch (const FileError& e) {
    ctx.log(std::string("[second] 依頼を書けません: ") + e.what());
    return false;
  }
  for (int i = 0; i < timing.checks; ++i) {
    sleep_for(timing.check_interval);
    std::error_code ec;
    if (!fs::exists(req, ec)) return true;
  }
  std::error_code ec;
  fs::remove(req, ec);
  ctx.log("[second] 先に動いている窓が応答しないので、別の窓で起動します");
  return false;
}

std::optional<std::vector<std::string>> take_requests(const fs::path& req_file, long pid) {
  std::error_code ec;
  if (!fs::exists(req_file, ec)) return std::nullopt;
  const fs::path taken =
      req_file.parent_path() / ("qx_open_request_" + std::to_string(pid) + ".txt");
  // Renaming first makes taking one step: a start that appends after this
  // point writes a new request file, which the next poll takes.
  fs::rename(req_file, taken, ec);
  if (ec) return std::nullopt;
  // A start that opened the file just before the rename still writes its line
  // into it (its handle follows the file); give that write time to land
  // before the file is read and deleted, or the request would be lost.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::optional<std::string> bytes;
  try {
    bytes = read_file(taken);
  } catch (const FileError&) {
    return std::nullopt;
  }
  fs::remove(taken, ec);
  std::vector<std::string> lines;
  for (const std::string& line : split_lines(strip_bom(bytes.value_or(""))))
    if (std::string t = trim(utf8_lenient(line)); !t.empty()) lines.push_back(t);
  return lines;
}

void watch_requests(const AppContext& ctx, WebWindow& window, const std::string& first,
                    const HandOverTiming& timing) {
  if (!window.wait_loaded(timing.load_wait)) {
    // Past the longest wait the requests go out all the same.
  }
  setup_drop_in(ctx, window);
  auto open_tab = [&](const std::string& path) {
    if (!window.call_page("qxOpen", json::array({path})))
      ctx.log("[second] タブを足せません: 画面に届きません");
  };
  if (!first.empty()) open_tab(first);

  const fs::path req = request_file(ctx);
  const long pid = current_pid();
  for (;;) {
    sleep_for(timing.poll);
    std::optional<std::vector<std::string>> lines = take_requests(req, pid);
    if (!lines || lines->empty()) continue;
    for (const std::string& line : *lines) {
      open_tab(line == "*" ? "" : line);
      ctx.log("[second] タブを足しました: " + line);
    }
    if (std::string err = window.bring_front(); !err.empty())
      ctx.log("[second] 前面に出せません: " + err);
  }
}

}  // namespace zelmo
