// Work waited for with a time limit: its result when it is done in time;
// nothing when it is not, while it finishes later without harm; its failure
// raised in the caller; a starter that refuses is told apart from a time-out.
#include "common/deadline.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

namespace zelmo {
namespace {

using namespace std::chrono_literals;

TEST(RunWithLimit, AnswersTheResultOrNothingPastTheLimit) {
  EXPECT_EQ(run_with_limit<std::string>([] { return std::string("開いた"); }, 5.0), "開いた");

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> finished_later = finished->get_future();
  auto late = run_with_limit<int>(
      [released, finished] {
        released.wait();
        finished->set_value();
        return 1;
      },
      0.05);
  EXPECT_FALSE(late.has_value());
  // The abandoned work still runs to its end once it can.
  release.set_value();
  finished_later.wait();
}

TEST(WaitWithLimit, TellsTimeOutFromRefusalAndRaisesTheWorksFailure) {
  const Starter refuses = [](const std::function<void()>&) { return false; };
  bool ran = false;
  Waited<int> refused = wait_with_limit<int>(
      refuses,
      [&ran] {
        ran = true;
        return 1;
      },
      1s);
  EXPECT_EQ(refused.end, WaitEnd::not_started);
  EXPECT_FALSE(ran);

  // A starter that queues the task and never runs it: a time-out.
  std::function<void()> parked;
  const Starter never_runs = [&parked](std::function<void()> task) {
    parked = std::move(task);
    return true;
  };
  Waited<int> timed_out = wait_with_limit<int>(
      never_runs, [] { return 1; }, 10ms);
  EXPECT_EQ(timed_out.end, WaitEnd::timed_out);
  EXPECT_FALSE(timed_out.value.has_value());
  parked();  // running it after the caller gave up is harmless

  const Starter inline_start = [](const std::function<void()>& task) {
    task();
    return true;
  };
  EXPECT_EQ(wait_with_limit<int>(
                inline_start, [] { return 7; }, 1s)
                .value,
            7);
  EXPECT_THROW(wait_with_limit<int>(
                   inline_start, []() -> int { throw std::runtime_error("読めません"); }, 1s),
               std::runtime_error);
}

}  // namespace
}  // namespace zelmo
