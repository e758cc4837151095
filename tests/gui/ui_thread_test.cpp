// GtkUi as the program's UI thread: posted work always runs later, on the
// loop's thread, in the order it was posted.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gui_session.h"

namespace zelmo::testing {
namespace {

TEST(UiThread, PostedWorkRunsLaterOnTheLoopInOrder) {
  GuiSession& session = GuiSession::get();
  std::thread::id loop_thread;
  session.on_ui([&] { loop_thread = std::this_thread::get_id(); });

  // Posted from the loop itself: queued, never run inside the caller.
  bool ran_inside = false, ran_later = false;
  session.on_ui([&] {
    session.ui().post([&] { ran_later = true; });
    ran_inside = ran_later;
  });
  EXPECT_FALSE(ran_inside);
  EXPECT_TRUE(eventually([&] {
    bool done = false;
    session.on_ui([&] { done = ran_later; });
    return done;
  }));

  // Posted from a worker: each on the loop's thread, in order.
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i)
      EXPECT_TRUE(session.ui().post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      }));
  });
  worker.join();
  session.on_ui([] {});  // queued after all of them
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads[i], loop_thread);
  }
  EXPECT_FALSE(session.ui().on_ui_thread());
}

}  // namespace
}  // namespace zelmo::testing
