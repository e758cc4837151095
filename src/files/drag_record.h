// The record of the drag in progress out of the window: which paths are being
// dragged and until when a drop of them counts as the program's own. Written
// by the window's thread when a drag starts and ends, read by the drop
// handler; every read and write takes the whole record under one lock.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zelmo {

// Seconds on a clock that only moves forward; tests pass their own.
using SecondsClock = std::function<double()>;
double steady_seconds();

struct DragTiming {
  double valid = 3600;   // a drag still running this long after its start is forgotten
  double after_end = 2;  // a drop event may reach us this long after the drag ended
};

class DragRecord {
 public:
  explicit DragRecord(DragTiming timing = {}) : timing_(timing) {}

  // A drag of `paths` began at `now`; replaces whatever was recorded.
  void start(const std::vector<std::string>& paths, double now);
  // The drag ended at `now`: its drops count only a little longer.
  void ended(double now);
  // Back to nothing being dragged (a drag that never got going).
  void clear();

  // A drop of `dropped` at `now` ends the recorded drag: it is still valid
  // and every dropped path, ignoring letter case, was dragged.
  bool is_inner(const std::vector<std::string>& dropped, double now) const;

 private:
  const DragTiming timing_;
  mutable std::mutex mu_;
  std::set<std::string> paths_;  // lower case
  double until_ = 0;
};

// The one record of this process, shared by the drag method and the drop
// handler. The program ends without running static destructors, so a late
// drop never finds it gone.
extern DragRecord DRAG_OUT;

}  // namespace zelmo
