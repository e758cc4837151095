// The loopback server's event log without any socket: what each reader gets,
// what waits for a page that is not there, and what happens at the bounds.
#include "web/http/event_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmo {
namespace {

using namespace std::chrono_literals;
using State = EventLog::Batch::State;

// Everything the reader has not read yet, marked as written. Events are
// already there, so no wait is involved.
std::string drain(EventLog& log, const EventLog::ReaderRef& reader) {
  EventLog::Batch batch = log.next(reader, 0s);
  if (batch.state != State::events) return "";
  log.advance(reader, batch.count);
  return batch.text;
}

TEST(FrameEvent, EachLineOfTheScriptGetsItsOwnDataLine) {
  const struct {
    std::string script;
    std::string frame;
  } cases[] = {
      {"a()", "data: a()\n\n"},
      {"", "data: \n\n"},
      {"a();\nb();", "data: a();\ndata: b();\n\n"},
      {"a();\r\nb();\rc();", "data: a();\ndata: b();\ndata: c();\n\n"},
      {"a()\n", "data: a()\ndata: \n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_event(c.script), c.frame) << c.script;
}

TEST(EventLog, EventsBeforeAnyReaderWaitForTheFirst) {
  EventLog log(10, 1000);
  EXPECT_FALSE(log.wait_for_reader(0));
  ASSERT_TRUE(log.append("1"));
  ASSERT_TRUE(log.append("2"));
  auto reader = log.join();
  ASSERT_TRUE(reader);
  EXPECT_TRUE(log.wait_for_reader(0));
  EXPECT_EQ(drain(log, reader), "12");
  ASSERT_TRUE(log.append("3"));
  EXPECT_EQ(drain(log, reader), "3");
  EXPECT_EQ(log.next(reader, 0s).state, State::idle);
}

TEST(EventLog, EveryReaderGetsEveryEventAtItsOwnPace) {
  EventLog log(10, 1000);
  auto fast = log.join();
  auto slow = log.join();
  ASSERT_TRUE(log.append("a"));
  EXPECT_EQ(drain(log, fast), "a");
  ASSERT_TRUE(log.append("b"));
  EXPECT_EQ(drain(log, fast), "b");
  EXPECT_EQ(drain(log, slow), "ab");
}

TEST(EventLog, AnUnwrittenBatchIsOfferedAgain) {
  EventLog log(10, 1000);
  auto reader = log.join();
  ASSERT_TRUE(log.append("a"));
  EXPECT_EQ(log.next(reader, 0s).text, "a");  // the connection failed to write it
  EXPECT_EQ(drain(log, reader), "a");
}

TEST(EventLog, APageThatReloadsGetsWhatTheOldOneNeverRead) {
  EventLog log(10, 1000);
  auto old_page = log.join();
  ASSERT_TRUE(log.append("read"));
  EXPECT_EQ(drain(log, old_page), "read");
  ASSERT_TRUE(log.append("unread"));
  // The new page arrives before the old one is noticed gone.
  auto new_page = log.join();
  log.leave(old_page);
  ASSERT_TRUE(log.append("later"));
  EXPECT_EQ(drain(log, new_page), "unreadlater");

  // Gone altogether: its unread events wait for the next page.
  ASSERT_TRUE(log.append("pending"));
  log.leave(new_page);
  auto next_page = log.join();
  EXPECT_EQ(drain(log, next_page), "pending");
}

TEST(EventLog, BoundsEndTheReaderThatStoppedReadingOrRefuseTheNewest) {
  struct Case {
    const char* what;
    size_t max_events;
    size_t max_bytes;
    std::string event;
  };
  const Case cases[] = {
      {"too many events", 3, 1000, "x"},
      {"too many bytes", 100, 10, "xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a reader the newest is refused, so a page later gets a prefix
    // of what was sent, never a sequence with holes.
    EventLog absent(c.max_events, c.max_bytes);
    std::string kept;
    while (absent.append(c.event)) kept += c.event;
    EXPECT_FALSE(kept.empty());
    auto late = absent.join();
    EXPECT_EQ(drain(absent, late), kept);

    // A reader that stopped reading is ended; one that keeps up goes on.
    EventLog log(c.max_events, c.max_bytes);
    auto stuck = log.join();
    auto reading = log.join();
    std::string got;
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(log.append(c.event)) << i;
      got += drain(log, reading);
    }
    EXPECT_EQ(got, std::string(20 * c.event.size(), 'x'));
    EXPECT_EQ(log.next(stuck, 0s).state, State::ended);
    EXPECT_EQ(log.next(reading, 0s).state, State::idle);
  }
}

TEST(EventLog, ClosingEndsReadersAndRefusesEverything) {
  EventLog log(10, 1000);
  auto reader = log.join();
  ASSERT_TRUE(log.append("a"));
  log.close();
  EXPECT_EQ(log.next(reader, 0s).state, State::ended);
  EXPECT_FALSE(log.append("b"));
  EXPECT_EQ(log.join(), nullptr);
  log.leave(reader);
  EXPECT_FALSE(log.wait_for_reader(0));
}

}  // namespace
}  // namespace zelmo
