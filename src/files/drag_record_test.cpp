/*
 * Checks which drops count as coming from the recorded drag, and until when. Times are plain
 * numbers handed to the record, so an hour passes without waiting. The table gives each case a
 * fresh record; the later tests reuse one record to follow it through clearing, a second drag and
 * custom durations.
 */
#include "files/drag_record.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelmo {
namespace {

// The names go beyond ASCII on purpose: a dropped "äPFEL.TXT" has to match "Äpfel.txt", so
// lower-casing only A to Z would fail.
const std::vector<std::string> DRAGGED = {"/home/u/報告書.xlsx", "/home/u/Äpfel.txt",
                                          "/home/u/memo.txt"};
constexpr double STARTED = 1000;

struct DropCase {
  const char* what;
  std::optional<double> ended;  // when the drag ended; nothing while it runs
  std::vector<std::string> dropped;
  double at;
  bool inner;
};

TEST(DragRecord, TellsTheProgramsOwnDropsFromOthers) {
  const DropCase cases[] = {
      {"all three back during the drag", std::nullopt, DRAGGED, STARTED + 5, true},
      {"one of the three", std::nullopt, {"/home/u/memo.txt"}, STARTED + 5, true},
      {"files from elsewhere", std::nullopt, {"/tmp/other.txt"}, STARTED + 5, false},
      {"dragged files mixed with another",
       std::nullopt,
       {"/home/u/memo.txt", "/tmp/other.txt"},
       STARTED + 5,
       false},
      {"different letter case",
       std::nullopt,
       {"/HOME/U/äPFEL.TXT", "/home/u/MEMO.txt"},
       STARTED + 5,
       true},
      {"within 2 s after the end", STARTED + 10, DRAGGED, STARTED + 11.5, true},
      {"3 s after the end", STARTED + 10, DRAGGED, STARTED + 13, false},
      {"a drag forgotten after an hour", std::nullopt, DRAGGED, STARTED + 3600, false},
      {"a late end does not revive a forgotten drag", STARTED + 4000, DRAGGED, STARTED + 4001,
       false},
      {"nothing dropped", std::nullopt, {}, STARTED + 5, false},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    DragRecord record;
    record.start(DRAGGED, STARTED);
    // The end is recorded before the query, as the deadline moves only when ended() is called. An
    // end at 1010 gives 1012, so a drop at 1011.5 passes and one at 1013 does not.
    if (c.ended) record.ended(*c.ended);
    EXPECT_EQ(record.is_inner(c.dropped, c.at), c.inner);
  }
}

TEST(DragRecord, NothingIsInnerBeforeTheFirstDragOrAfterClearing) {
  DragRecord record;
  // The initial deadline is 0 and the limit itself is already too late, so even a drop at time 0
  // is refused.
  EXPECT_FALSE(record.is_inner(DRAGGED, 0));
  EXPECT_FALSE(record.is_inner(DRAGGED, STARTED));
  record.start(DRAGGED, STARTED);
  record.clear();
  EXPECT_FALSE(record.is_inner(DRAGGED, STARTED + 1));
}

TEST(DragRecord, ANewDragReplacesTheOldSet) {
  DragRecord record;
  record.start(DRAGGED, STARTED);
  record.ended(STARTED + 10);
  // The second start falls inside the first drag's two extra seconds, yet the old paths must stop
  // counting at once.
  record.start({"/home/u/new.txt"}, STARTED + 10.5);
  EXPECT_FALSE(record.is_inner({"/home/u/memo.txt"}, STARTED + 11));
  EXPECT_TRUE(record.is_inner({"/home/u/new.txt"}, STARTED + 11));
  // The new drag runs on its own time, not the old drag's end.
  EXPECT_TRUE(record.is_inner({"/home/u/new.txt"}, STARTED + 100));
}

TEST(DragRecord, DurationsAreParameters) {
  DragRecord record(DragTiming{10, 0.5});
  record.start(DRAGGED, STARTED);
  EXPECT_TRUE(record.is_inner(DRAGGED, STARTED + 9));
  EXPECT_FALSE(record.is_inner(DRAGGED, STARTED + 10));
  // The deadline drops from 1010 to 1002.5, so 1002.4 is still inside and 1002.5 is out.
  record.ended(STARTED + 2);
  EXPECT_TRUE(record.is_inner(DRAGGED, STARTED + 2.4));
  EXPECT_FALSE(record.is_inner(DRAGGED, STARTED + 2.5));
}

}  // namespace
}  // namespace zelmo
