/*
 * Passes the paths of files dropped on the window to the page's qxDropIn, with a flag from the
 * drag record, and logs what came of it.
 */
#include "app/methods/drop_in.h"

#include <exception>
#include <string>
#include <vector>

#include "web/bridge.h"

namespace zelmo {

void setup_drop_in(const AppContext& ctx, WebWindow& window, DragRecord& record,
                   const SecondsClock& clock) {
  // The clock is copied into the handler, as the reference may be bound to a temporary that ends
  // with this call.
  const bool receives = window.on_drop([&ctx, &window, &record,
                                        clock](const std::vector<std::string>& paths) {
    // A drop of text or links carries no files and is none of our business.
    if (paths.empty()) return;
    // Whatever is thrown ends in the log here and does not reach the window's code that called the
    // handler.
    try {
      const bool inner = record.is_inner(paths, clock());
      ctx.log("[drop_in] " + std::to_string(paths.size()) + " 個" + (inner ? "（アプリ内）" : ""));
      if (!window.call_page("qxDropIn", json::array({paths, inner})))
        ctx.log("[drop_in] 画面に届きません");
    } catch (const std::exception& e) {
      ctx.log(std::string("[drop_in] ") + e.what());
    }
  });
  if (!receives) {
    ctx.log("[drop_in] この表示ではドロップを受け取れません（ブラウザーで表示中）");
    return;
  }
  ctx.log("[drop_in] 受け付け開始");
}

}  // namespace zelmo
