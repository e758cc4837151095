// Work run apart with a time limit: its result when it is done in time;
// nothing when it is not, while it finishes later without harm.
#include "common/detached.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

namespace zelmo {
namespace {

TEST(RunDetached, AnswersTheResultOrNothingPastTheLimit) {
  EXPECT_EQ(run_detached<std::string>([] { return std::string("開いた"); }, 5.0), "開いた");

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> finished_later = finished->get_future();
  auto late = run_detached<int>(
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

}  // namespace
}  // namespace zelmo
