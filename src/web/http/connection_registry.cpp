#include "web/http/connection_registry.h"

namespace zelmo {

void ConnectionRegistry::cut_locked(Entry& entry) {
  if (entry.cut_) return;
  entry.cut_ = true;
  // Only shut down, never closed here: the owner still holds the socket, so
  // its number cannot have been given to another connection yet.
  socket_io::cut(entry.sock_);
}

void ConnectionRegistry::list_locked(Entry& entry, std::list<Entry*>* list) {
  if (entry.list_) entry.list_->erase(entry.place_);
  entry.list_ = list;
  if (list) entry.place_ = list->insert(list->end(), &entry);
}

void ConnectionRegistry::admit(Entry& entry) {
  std::lock_guard lock(mutex_);
  if (stopping_) {
    cut_locked(entry);
    return;
  }
  list_locked(entry, &unauthenticated_);
  // A page's own connection shows the token with its first request, at once;
  // the one that has waited longest is the likeliest to be idle or slow on
  // purpose.
  while (unauthenticated_.size() > max_unauthenticated_) {
    Entry& oldest = *unauthenticated_.front();
    cut_locked(oldest);
    list_locked(oldest, nullptr);
  }
}

void ConnectionRegistry::authenticate(Entry& entry) {
  std::lock_guard lock(mutex_);
  if (entry.authenticated_ || entry.cut_) return;
  entry.authenticated_ = true;
  list_locked(entry, &authenticated_);
}

bool ConnectionRegistry::authenticated(const Entry& entry) const {
  std::lock_guard lock(mutex_);
  return entry.authenticated_;
}

bool ConnectionRegistry::cut(const Entry& entry) const {
  std::lock_guard lock(mutex_);
  return entry.cut_;
}

void ConnectionRegistry::release(Entry& entry) {
  std::lock_guard lock(mutex_);
  list_locked(entry, nullptr);
}

void ConnectionRegistry::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  for (auto* list : {&unauthenticated_, &authenticated_})
    for (Entry* e : *list) cut_locked(*e);
}

}  // namespace zelmo
