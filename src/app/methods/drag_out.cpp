#include "app/methods/drag_out.h"

#include "web/bind.h"

namespace zelmo {

std::string drag_out(const AppContext& ctx, WebWindow* window,
                     const std::vector<std::string>& paths, DragRecord& record,
                     const SecondsClock& clock) {
  std::string error;
  if (!window) {
    error = "ウィンドウがありません";
  } else if (paths.empty()) {
    error = "ドラッグする項目がありません";
  } else {
    // Recorded before the drag can start, so that even the first drop of it
    // on our own window is known as ours.
    record.start(paths, clock());
    error = window->begin_drag(paths, [&record, clock] { record.ended(clock()); });
    // No drag will end to cut the record short: drops of these paths must
    // not count as ours for the next hour.
    if (!error.empty()) record.clear();
  }
  if (!error.empty()) {
    ctx.log("[drag_out] 始められません: " + error);
    return "外へのドラッグを始められません: " + error;
  }
  ctx.log("[drag_out] " + std::to_string(paths.size()) + " 個");
  return "";
}

void register_drag_out(Bridge& bridge, const AppContext& ctx, std::function<WebWindow*()> window,
                       DragRecord& record, SecondsClock clock) {
  bridge.add("drag_out",
             bind_method([&ctx, window = std::move(window), &record,
                          clock = std::move(clock)](const std::vector<std::string>& paths) {
               return drag_out(ctx, window(), paths, record, clock);
             }));
}

}  // namespace zelmo
