// WinUiThread as the program's window thread: work runs later, on the loop's
// own thread, in the order it was posted, inside a single-threaded apartment
// (the clipboard needs one); once the loop is gone post() refuses.
#include <windows.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "web/win/win_ui_thread.h"

namespace zelmo {
namespace {

// Runs `fn` on the loop and waits for it, failing the test when it never runs.
void on_loop(WinUiThread& ui, std::function<void()> fn) {
  std::promise<void> done;
  std::future<void> ran = done.get_future();
  ASSERT_TRUE(ui.post([&] {
    fn();
    done.set_value();
  }));
  ASSERT_EQ(ran.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST(WinUiThread, PostedWorkRunsLaterOnTheLoopInOrder) {
  std::unique_ptr<WinUiThread> ui = WinUiThread::start();
  ASSERT_TRUE(ui);
  EXPECT_FALSE(ui->on_ui_thread());

  std::thread::id loop_thread;
  bool on_own_thread = false;
  APTTYPE apartment = APTTYPE_MTA;
  APTTYPEQUALIFIER qualifier{};
  on_loop(*ui, [&] {
    loop_thread = std::this_thread::get_id();
    on_own_thread = ui->on_ui_thread();
    if (FAILED(CoGetApartmentType(&apartment, &qualifier))) apartment = APTTYPE_MTA;
  });
  EXPECT_NE(loop_thread, std::this_thread::get_id());
  EXPECT_TRUE(on_own_thread);
  EXPECT_TRUE(apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA) << apartment;

  // Posted from the loop itself: queued, never run inside the caller.
  bool ran_inside = true, ran_later = false;
  on_loop(*ui, [&] {
    EXPECT_TRUE(ui->post([&] { ran_later = true; }));
    ran_inside = ran_later;
  });
  on_loop(*ui, [] {});  // queued behind the inner post
  EXPECT_FALSE(ran_inside);
  EXPECT_TRUE(ran_later);

  // Posted from several workers at once: each worker's work in its order,
  // all of it on the loop's thread.
  constexpr int WORKERS = 4, EACH = 500;
  std::vector<std::vector<int>> order(WORKERS);
  std::vector<std::thread::id> threads;
  std::vector<std::thread> workers;
  for (int w = 0; w < WORKERS; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < EACH; ++i)
        EXPECT_TRUE(ui->post([&, w, i] {
          order[w].push_back(i);
          threads.push_back(std::this_thread::get_id());
        }));
    });
  for (std::thread& t : workers) t.join();
  on_loop(*ui, [] {});
  for (int w = 0; w < WORKERS; ++w) {
    ASSERT_EQ(order[w].size(), static_cast<size_t>(EACH));
    for (int i = 0; i < EACH; ++i) EXPECT_EQ(order[w][i], i);
  }
  for (const std::thread::id& t : threads) EXPECT_EQ(t, loop_thread);
}

TEST(WinUiThread, RefusesWorkOnceTheLoopIsGone) {
  std::unique_ptr<WinUiThread> ui = WinUiThread::start();
  ui->quit();
  bool ran = false;
  EXPECT_FALSE(ui->post([&] { ran = true; }));
  ui.reset();  // joins the loop's thread
  EXPECT_FALSE(ran);
}

TEST(WinUiThread, FileDialogsAskedOnTheLoopAnswerNothing) {
  // Waiting there for the user would stop the loop that shows the dialog.
  std::unique_ptr<WinUiThread> ui = WinUiThread::start();
  std::optional<std::string> folder = "unset";
  std::optional<std::vector<std::string>> opened = std::vector<std::string>{"unset"};
  on_loop(*ui, [&] {
    folder = ui->folder_dialog("C:\\");
    opened = ui->open_dialog(false, {});
  });
  EXPECT_FALSE(folder);
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace zelmo
