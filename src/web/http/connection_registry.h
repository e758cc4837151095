// The open connections of the loopback server, and how many of them may wait
// without having shown the token: past that number a newcomer ends the one
// that has waited longest, so that idle or slow local clients can never take
// the places an authenticated page needs. Also ends every connection when the
// server stops. Any thread; never blocks for long.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>

#include "web/http/socket_io.h"

namespace zelmo {

class ConnectionRegistry {
 public:
  using Clock = std::chrono::steady_clock;

  // One connection, owned by the thread that serves it; registered from
  // admit() to release().
  class Entry {
   public:
    explicit Entry(socket_io::Handle sock) : sock_(sock), admitted_(Clock::now()) {}
    Clock::time_point admitted() const { return admitted_; }

   private:
    friend class ConnectionRegistry;
    const socket_io::Handle sock_;
    const Clock::time_point admitted_;
    bool authenticated_ = false;
    bool cut_ = false;
    // Where the registry lists it; none once it was cut for a newcomer.
    std::list<Entry*>* list_ = nullptr;
    std::list<Entry*>::iterator place_;
  };

  explicit ConnectionRegistry(size_t max_unauthenticated)
      : max_unauthenticated_(max_unauthenticated) {}
  ConnectionRegistry(const ConnectionRegistry&) = delete;
  ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

  // Registers a new connection as not authenticated. When that makes one too
  // many, the oldest unauthenticated connection is cut. A connection that
  // arrives while the server stops is cut at once.
  void admit(Entry& entry);
  // The connection presented the token: it no longer counts against the limit
  // and is never cut for a newcomer.
  void authenticate(Entry& entry);
  bool authenticated(const Entry& entry) const;

  // Whether the connection was cut by someone else: it must end.
  bool cut(const Entry& entry) const;

  // Unregisters the connection; after this nobody touches its socket, so the
  // owner may close it.
  void release(Entry& entry);

  // The server stops: every connection is cut, and so is every one that
  // arrives from now on. Handlers still waiting for their answer are the
  // server's to release.
  void stop();

 private:
  void cut_locked(Entry& entry);
  void list_locked(Entry& entry, std::list<Entry*>* list);

  const size_t max_unauthenticated_;
  mutable std::mutex mutex_;
  std::list<Entry*> unauthenticated_;  // oldest first; none of them cut
  std::list<Entry*> authenticated_;
  bool stopping_ = false;
};

}  // namespace zelmo
