#include "web/http/event_log.h"

#include <algorithm>

namespace zelmo {

// One reader's place: the number of the next event to write.
class EventLog::Reader {
 public:
  uint64_t next = 0;
  bool stalled = false;  // fell too far behind; its stream is ended
};

std::string frame_event(const std::string& script) {
  std::string frame = "data: ";
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ++i;
      frame += "\ndata: ";
    } else {
      frame.push_back(c);
    }
  }
  frame += "\n\n";
  return frame;
}

EventLog::EventLog(size_t max_events, size_t max_bytes)
    : max_events_(max_events), max_bytes_(max_bytes) {}

EventLog::ReaderRef EventLog::join() {
  auto reader = std::make_shared<Reader>();
  {
    std::lock_guard lock(mutex_);
    if (closed_) return nullptr;
    // For a second page this means a few events from just before it came.
    reader->next = oldest_cursor();
    readers_.push_back(reader);
  }
  cv_.notify_all();  // wait_for_reader()
  return reader;
}

void EventLog::leave(const ReaderRef& reader) {
  std::lock_guard lock(mutex_);
  readers_.remove(reader);
  drop_before(readers_.empty() ? std::max(reader->next, base_) : oldest_cursor());
}

bool EventLog::append(std::string event) {
  const auto fits = [&] {
    return events_.size() < max_events_ && bytes_ + event.size() <= max_bytes_;
  };
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    if (!fits() && !readers_.empty()) {
      // The readers holding the oldest events stopped reading: end them
      // rather than hold memory for them without bound.
      const uint64_t oldest = oldest_cursor();
      for (auto it = readers_.begin(); it != readers_.end();) {
        if ((*it)->next == oldest) {
          (*it)->stalled = true;
          it = readers_.erase(it);
        } else {
          ++it;
        }
      }
      // With no reader left, the events wait for the next one instead.
      if (!readers_.empty()) drop_before(oldest_cursor());
      cv_.notify_all();
    }
    if (!fits()) return false;
    bytes_ += event.size();
    events_.push_back(std::move(event));
  }
  cv_.notify_all();
  return true;
}

EventLog::Batch EventLog::next(const ReaderRef& reader, std::chrono::duration<double> wait) {
  Batch batch;
  std::unique_lock lock(mutex_);
  const bool ready = cv_.wait_for(lock, wait, [&] {
    return closed_ || reader->stalled || reader->next < base_ + events_.size();
  });
  if (closed_ || reader->stalled) {
    batch.state = Batch::State::ended;
  } else if (ready) {
    batch.state = Batch::State::events;
    for (size_t i = reader->next - base_; i < events_.size(); ++i) batch.text += events_[i];
    batch.count = events_.size() - (reader->next - base_);
  }
  return batch;
}

void EventLog::advance(const ReaderRef& reader, size_t count) {
  if (count == 0) return;
  std::lock_guard lock(mutex_);
  reader->next += count;
  drop_before(oldest_cursor());
}

bool EventLog::wait_for_reader(double seconds) {
  std::unique_lock lock(mutex_);
  // Clamped: a deadline past the clock's range would overflow.
  const auto limit = std::chrono::duration<double>(seconds > 0 ? std::min(seconds, 1e8) : 0);
  return cv_.wait_for(lock, limit, [&] { return closed_ || !readers_.empty(); }) &&
         !readers_.empty();
}

void EventLog::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

uint64_t EventLog::oldest_cursor() const {
  if (readers_.empty()) return base_;
  uint64_t oldest = UINT64_MAX;
  for (const auto& reader : readers_) oldest = std::min(oldest, reader->next);
  return oldest;
}

void EventLog::drop_before(uint64_t keep_from) {
  while (base_ < keep_from && !events_.empty()) {
    bytes_ -= events_.front().size();
    events_.pop_front();
    ++base_;
  }
}

}  // namespace zelmo
