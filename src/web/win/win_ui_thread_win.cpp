#include <windows.h>
#include <ole2.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/windows_error.h"
#include "web/win/win_file_dialogs.h"
#include "web/win/win_ui_thread.h"

namespace zelmo {

namespace {

using Task = std::function<void()>;

constexpr UINT RUN_QUEUED = WM_APP + 1;  // work is waiting in the queue
constexpr UINT END_LOOP = WM_APP + 2;    // quit() was asked for
constexpr const wchar_t* WINDOW_CLASS = L"ZelmoUiThread";

}  // namespace

struct WinUiThread::Loop {
  mutable std::mutex mu;
  std::deque<Task> queue;
  HWND hwnd = nullptr;  // the message-only window while the loop runs
  bool gone = false;    // quit() was asked for or the loop ended
  DWORD thread_id = 0;
  HWND dialog_owner = nullptr;
  std::thread thread;
};

namespace {

// Runs everything queued so far. Work posted while it runs is queued behind
// a message of its own, so the order of posting is kept.
void run_queued(WinUiThread::Loop& loop) {
  std::deque<Task> batch;
  {
    std::lock_guard lock(loop.mu);
    batch.swap(loop.queue);
  }
  for (Task& task : batch) {
    try {
      task();
    } catch (const std::exception& e) {
      // Unwinding through the system's window procedure would end the process.
      std::fprintf(stderr, "zelmo: posted work failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "zelmo: posted work failed\n");
    }
  }
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* loop = reinterpret_cast<WinUiThread::Loop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case RUN_QUEUED:
      if (loop) run_queued(*loop);
      return 0;
    case END_LOOP:
      if (!DestroyWindow(hwnd)) PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

// The window class of the loop's window, registered once per process.
bool register_class(HINSTANCE instance) {
  static const bool registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = WINDOW_CLASS;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// The loop's thread: OLE, the window, the messages until END_LOOP. `ready`
// gets "" once the loop can take work, or why it could not start.
void run_loop(const std::shared_ptr<WinUiThread::Loop>& loop, std::promise<std::string> ready) {
  const HRESULT ole = OleInitialize(nullptr);
  if (FAILED(ole)) {
    ready.set_value("OLE を初期化できません: " +
                    windows_error_text(static_cast<unsigned long>(ole)));
    return;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND hwnd = nullptr;
  if (register_class(instance))
    hwnd = CreateWindowExW(0, WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                           nullptr);
  if (!hwnd) {
    const DWORD code = GetLastError();
    OleUninitialize();
    ready.set_value("画面のスレッドの窓を作れません: " + windows_error_text(code));
    return;
  }
  // The window only lives while this thread runs, and the thread holds the loop.
  SetLastError(0);
  if (!SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(loop.get())) &&
      GetLastError() != 0) {
    const DWORD code = GetLastError();
    DestroyWindow(hwnd);
    OleUninitialize();
    ready.set_value("画面のスレッドの窓を作れません: " + windows_error_text(code));
    return;
  }
  {
    std::lock_guard lock(loop->mu);
    loop->hwnd = hwnd;
    loop->thread_id = GetCurrentThreadId();
  }
  ready.set_value("");

  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  std::deque<Task> dropped;
  {
    std::lock_guard lock(loop->mu);
    loop->gone = true;
    loop->hwnd = nullptr;
    dropped.swap(loop->queue);
  }
  dropped.clear();  // outside the lock: a task's captures may post on destruction
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  OleUninitialize();
}

}  // namespace

WinUiThread::WinUiThread(std::shared_ptr<Loop> loop) : loop_(std::move(loop)) {}

std::unique_ptr<WinUiThread> WinUiThread::start() {
  auto loop = std::make_shared<Loop>();
  std::promise<std::string> ready;
  std::future<std::string> started = ready.get_future();
  loop->thread =
      std::thread([loop, ready = std::move(ready)]() mutable { run_loop(loop, std::move(ready)); });
  const std::string error = started.get();
  if (!error.empty()) {
    loop->thread.join();
    throw std::runtime_error(error);
  }
  return std::unique_ptr<WinUiThread>(new WinUiThread(std::move(loop)));
}

WinUiThread::~WinUiThread() {
  quit();
  if (!loop_->thread.joinable()) return;
  if (loop_->thread.get_id() == std::this_thread::get_id())
    loop_->thread.detach();  // ended from its own work: it finishes by itself
  else
    loop_->thread.join();
}

void WinUiThread::quit() {
  std::lock_guard lock(loop_->mu);
  if (loop_->gone) return;
  loop_->gone = true;
  if (PostMessageW(loop_->hwnd, END_LOOP, 0, 0)) return;
  // The window's queue is full: the thread's own queue still ends the loop.
  if (!PostThreadMessageW(loop_->thread_id, WM_QUIT, 0, 0))
    std::fprintf(stderr, "zelmo: the window's thread cannot be asked to end\n");
}

bool WinUiThread::post(std::function<void()> fn) {
  std::lock_guard lock(loop_->mu);
  if (loop_->gone || !loop_->hwnd) return false;
  const bool wake = loop_->queue.empty();
  loop_->queue.push_back(std::move(fn));
  // One message serves everything queued before it runs.
  if (wake && !PostMessageW(loop_->hwnd, RUN_QUEUED, 0, 0)) {
    loop_->queue.pop_back();
    return false;
  }
  return true;
}

bool WinUiThread::on_ui_thread() const {
  std::lock_guard lock(loop_->mu);
  return loop_->thread_id == GetCurrentThreadId();
}

void WinUiThread::set_dialog_owner(void* hwnd) {
  std::lock_guard lock(loop_->mu);
  loop_->dialog_owner = static_cast<HWND>(hwnd);
}

namespace {

using Answer = std::optional<std::vector<std::string>>;

// Shows the dialog on the loop's thread and waits for the user's answer, for
// as long as the user takes; only the loop ending gives up on it.
Answer ask(WinUiThread& ui, const std::shared_ptr<WinUiThread::Loop>& loop,
           ShellDialogRequest request) {
  if (ui.on_ui_thread()) {
    // Waiting here would stop the very loop that has to show the dialog.
    std::fprintf(stderr, "zelmo: a file dialog was asked for on the window's thread\n");
    return std::nullopt;
  }
  struct Reply {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    Answer answer;
  };
  auto reply = std::make_shared<Reply>();
  const bool posted = ui.post([loop, request = std::move(request), reply] {
    Answer answer;
    HWND owner;
    {
      std::lock_guard lock(loop->mu);
      owner = loop->dialog_owner;
    }
    try {
      answer = show_shell_file_dialog(request, owner);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zelmo: %s\n", e.what());
    }
    std::lock_guard lock(reply->mu);
    reply->answer = std::move(answer);
    reply->done = true;
    reply->cv.notify_all();
  });
  if (!posted) return std::nullopt;
  std::unique_lock lock(reply->mu);
  while (!reply->cv.wait_for(lock, std::chrono::milliseconds(250), [&] { return reply->done; })) {
    std::lock_guard loop_lock(loop->mu);
    if (loop->gone) return std::nullopt;
  }
  return std::move(reply->answer);
}

}  // namespace

std::optional<std::vector<std::string>> WinUiThread::save_dialog(
    const std::string& folder, const std::string& file_name,
    const std::vector<FileFilter>& filters) {
  return ask(*this, loop_, {ShellDialogRequest::Kind::save, folder, file_name, filters});
}

std::optional<std::vector<std::string>> WinUiThread::open_dialog(
    bool multiple, const std::vector<FileFilter>& filters) {
  using Kind = ShellDialogRequest::Kind;
  return ask(*this, loop_, {multiple ? Kind::open_many : Kind::open_one, "", "", filters});
}

std::optional<std::string> WinUiThread::folder_dialog(const std::string& initial) {
  Answer answer = ask(*this, loop_, {ShellDialogRequest::Kind::folder, initial, "", {}});
  if (!answer || answer->empty()) return std::nullopt;
  return answer->front();
}

}  // namespace zelmo
