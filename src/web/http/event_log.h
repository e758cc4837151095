// The loopback server's calls into the page, kept until every connected page
// has read them: one log of events with a cursor per reader (an open event
// stream). Events sent while no page is connected wait for the next one, so a
// page that reloads gets what the old one never read. Bounded in count and
// bytes: past either bound the readers holding the oldest events are ended,
// or, with none connected, the newest event is refused.
// Every operation may be called from any thread; next() blocks for at most
// the time it is given.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace zelmo {

// One line of script as one server-sent event. A line break would end the
// data line early, so each line gets its own data line; the browser joins
// them back with "\n".
std::string frame_event(const std::string& script);

class EventLog {
 public:
  EventLog(size_t max_events, size_t max_bytes);
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  class Reader;
  using ReaderRef = std::shared_ptr<Reader>;

  // A new reader. It starts where the slowest reader is (or at the oldest
  // kept event when there is none): a page that reloads connects before the
  // old one is noticed gone, and must not miss what that one never read.
  // Null once closed.
  ReaderRef join();
  // The reader is gone; when it was the last, what it had not read waits
  // for the next.
  void leave(const ReaderRef& reader);

  // Adds an event for every reader. False once closed, or when the log is
  // full even after ending the readers that hold its oldest events:
  // refusing the newest keeps what a page gets a prefix of what was sent.
  bool append(std::string event);

  // What next() found.
  struct Batch {
    enum class State { events, idle, ended } state = State::idle;
    std::string text;  // the events, joined, when there are some
    size_t count = 0;  // how many
  };
  // The events the reader has not read yet, waiting at most `wait` for one.
  // `ended` when the log is closed or the reader fell too far behind.
  Batch next(const ReaderRef& reader, std::chrono::duration<double> wait);
  // The reader has written `count` events of its last batch; they are
  // dropped once every reader has.
  void advance(const ReaderRef& reader, size_t count);

  // Waits at most `seconds` until some reader is connected.
  bool wait_for_reader(double seconds);

  // Ends every wait and every reader; nothing is added from now on.
  void close();

 private:
  uint64_t oldest_cursor() const;        // with mutex_ held
  void drop_before(uint64_t keep_from);  // with mutex_ held

  const size_t max_events_;
  const size_t max_bytes_;

  std::mutex mutex_;
  std::condition_variable cv_;  // new events, a reader came or went, closing
  std::list<ReaderRef> readers_;
  // Events from number base_ on that some reader has not read yet, or that
  // wait for the next reader when none is connected.
  std::deque<std::string> events_;
  uint64_t base_ = 0;
  size_t bytes_ = 0;
  bool closed_ = false;
};

}  // namespace zelmo
