/*
 * Keeps one set of lower-cased paths with a deadline, both guarded by the same mutex. A drag start
 * replaces both, its end can pull the deadline nearer, and a drop is checked against both under a
 * single lock.
 */
#include "files/drag_record.h"

#include <algorithm>
#include <chrono>

#include "common/text.h"

namespace zelmo {

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void DragRecord::start(const std::vector<std::string>& paths, double now) {
  std::set<std::string> lower;
  for (const std::string& p : paths) lower.insert(to_lower(p));
  std::lock_guard lock(mu_);
  paths_ = std::move(lower);
  until_ = now + timing_.valid;
}

void DragRecord::ended(double now) {
  std::lock_guard lock(mu_);
  // Never lengthens: a drag that outlived its hour stays forgotten.
  until_ = std::min(until_, now + timing_.after_end);
}

void DragRecord::clear() {
  std::lock_guard lock(mu_);
  paths_.clear();
  until_ = 0;
}

bool DragRecord::is_inner(const std::vector<std::string>& dropped, double now) const {
  std::vector<std::string> lower;
  lower.reserve(dropped.size());
  for (const std::string& p : dropped) lower.push_back(to_lower(p));
  std::lock_guard lock(mu_);
  // all_of is true for an empty list, so an empty drop has to be refused here.
  if (dropped.empty() || now >= until_) return false;
  return std::all_of(lower.begin(), lower.end(),
                     [&](const std::string& p) { return paths_.count(p) > 0; });
}

DragRecord DRAG_OUT;

}  // namespace zelmo
