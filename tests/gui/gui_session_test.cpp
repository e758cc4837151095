// The shared set-up of the gui tests (this file holds no test cases): starts
// Xvfb on a display it chooses itself, runs GtkUi on a thread of its own for
// the whole program, and stops both at the end.
#include "gui_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace zelmo::testing {

namespace {

GuiSession session;

struct XServer {
  pid_t pid = -1;
  std::string display;
};

// Xvfb picks a free display itself and writes its number to the pipe once
// it accepts connections, so there is no guessing and no fixed wait.
XServer start_xvfb() {
  XServer server;
  int fds[2];
  if (pipe(fds) != 0) return server;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return server;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (poll(&p, 1, 1000) <= 0) continue;
    char buf[32];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return server;
  }
  server.pid = pid;
  server.display = ":" + number.substr(0, number.find('\n'));
  return server;
}

}  // namespace

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    xserver_ = start_xvfb();
    ASSERT_GT(xserver_.pid, 0) << "Xvfb did not start";
    setenv("DISPLAY", xserver_.display.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("NO_AT_BRIDGE", "1", 1);            // no accessibility bus under Xvfb
    setenv("GSETTINGS_BACKEND", "memory", 1);  // nor a session bus for dconf
    session.display_ = xserver_.display;

    std::mutex mu;
    std::condition_variable cv;
    bool ready = false;
    thread_ = std::thread([&] {
      auto ui = GtkUi::create();
      {
        std::lock_guard lock(mu);
        ui_ = std::move(ui);
        ready = true;
        cv.notify_all();
      }
      if (ui_) ui_->run();
    });
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return ready; });
    ASSERT_TRUE(ui_) << "GTK could not open " << xserver_.display;
    session.ui_ = ui_.get();
  }

  void TearDown() override {
    if (ui_) ui_->quit();
    if (thread_.joinable()) thread_.join();
    session.ui_ = nullptr;
    ui_.reset();
    if (xserver_.pid > 0) {
      kill(xserver_.pid, SIGTERM);
      waitpid(xserver_.pid, nullptr, 0);
    }
  }

 private:
  XServer xserver_;
  std::unique_ptr<GtkUi> ui_;
  std::thread thread_;
};

namespace {
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
}

GuiSession& GuiSession::get() { return session; }

void GuiSession::on_ui(const std::function<void()>& fn) {
  ASSERT_NE(ui_, nullptr);
  // The work may capture the caller's stack, so a time-out must not return
  // while it could still run: the test program ends instead.
  if (!ui_->run_on_ui(fn, 120.0)) {
    ADD_FAILURE() << "the UI thread did not answer";
    std::_Exit(1);
  }
}

std::optional<std::string> GuiSession::run_command(const std::string& command_line) {
  std::string full = "DISPLAY=" + display_ + " " + command_line + " 2>/dev/null";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int status = pclose(pipe);
  if (status != 0) return std::nullopt;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool eventually(const std::function<bool()>& condition, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace zelmo::testing
