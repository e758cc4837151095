#include "search/grep_progress.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(GrepProgressJson, BeforeAnyContentSearchOnlyRunningFalse) {
  EXPECT_EQ(grep_progress_json(GrepProgress{}, 123.0), (json{{"running", false}}));
}

TEST(GrepProgressJson, ScalesTheRestByHowTheFinishedFilesWent) {
  struct Case {
    GrepProgress p;
    double now;
    json want;
  };
  // t0 = 100; fields: started, running, done, total, t0, est_total, est_done.
  const Case cases[] = {
      // Nothing predicted done yet: the rest as predicted.
      {{true, true, 0, 10, 100, 4.0, 0},
       100.04,
       {{"running", true}, {"done", 0}, {"total", 10}, {"elapsed", 0.0}, {"rest", 4.0}}},
      // 2 s predicted done in 4 s: twice as slow, the 6 s left take 12.
      {{true, true, 5, 10, 100, 8.0, 2.0},
       104.0,
       {{"running", true}, {"done", 5}, {"total", 10}, {"elapsed", 4.0}, {"rest", 12.0}}},
      // Exactly 0.5 s predicted done is not yet trusted: ratio 1.
      {{true, true, 1, 3, 100, 1.5, 0.5},
       103.0,
       {{"running", true}, {"done", 1}, {"total", 3}, {"elapsed", 3.0}, {"rest", 1.0}}},
      // Faster than predicted, rounded to one decimal.
      {{true, true, 3, 4, 100, 1.0, 0.75},
       100.25,
       {{"running", true}, {"done", 3}, {"total", 4}, {"elapsed", 0.3}, {"rest", 0.1}}},
      // More done than predicted in all: the rest never goes below 0.
      {{true, false, 4, 4, 100, 1.0, 1.2},
       101.0,
       {{"running", false}, {"done", 4}, {"total", 4}, {"elapsed", 1.0}, {"rest", 0.0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(grep_progress_json(c.p, c.now), c.want) << c.want.dump();
}

TEST(GrepProgressRecord, StartStepAndStopKeepOneConsistentRecord) {
  grep_progress_start(3, 0.9);
  grep_progress_step(0.3);
  grep_progress_step(0.4);
  GrepProgress p = grep_progress_copy();
  EXPECT_TRUE(p.started);
  EXPECT_TRUE(p.running);
  EXPECT_EQ(p.done, 2);
  EXPECT_EQ(p.total, 3);
  EXPECT_DOUBLE_EQ(p.est_total, 0.9);
  EXPECT_DOUBLE_EQ(p.est_done, 0.7);
  EXPECT_LE(p.t0, grep_clock());
  grep_progress_stop();
  p = grep_progress_copy();
  EXPECT_FALSE(p.running);
  EXPECT_EQ(p.done, 2);
  // A new start forgets what the last search did.
  grep_progress_start(1, 0.0);
  p = grep_progress_copy();
  EXPECT_EQ(p.done, 0);
  EXPECT_DOUBLE_EQ(p.est_done, 0.0);
  grep_progress_stop();
}

}  // namespace
}  // namespace zelmo
