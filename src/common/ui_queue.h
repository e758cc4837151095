// The window's thread as every layer may see it: a queue for work that must
// run there (the clipboard, and anything else the desktop's toolkit owns).
// The window layer provides it; the subsystems take it as this interface and
// never know the toolkit or the bridge.
// post() and run_on_ui() may be called from any thread but the window's own:
// waiting there for work posted to the same thread would never end.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/deadline.h"

namespace zelmo {

class UiQueue {
 public:
  virtual ~UiQueue() = default;

  // Runs `fn` on the window's thread later; false when the loop is gone.
  virtual bool post(std::function<void()> fn) = 0;
};

// Runs `work` on the window's thread and answers its result, waiting at most
// `seconds`. Raises the work's own failure, "画面がないため、この操作はできません"
// when there is no window's thread (`ui` null or its loop gone), and
// "{what}の応答がありません" when it did not answer in time; `what` names the
// operation ("クリップボード").
template <typename T>
T run_on_ui(UiQueue* ui, std::function<T()> work, std::string_view what, double seconds) {
  const Starter post = [ui](std::function<void()> task) { return ui && ui->post(std::move(task)); };
  Waited<T> done =
      wait_with_limit<T>(post, std::move(work), std::chrono::duration<double>(seconds));
  if (done.end == WaitEnd::not_started)
    throw std::runtime_error("画面がないため、この操作はできません");
  if (done.end == WaitEnd::timed_out)
    throw std::runtime_error(std::string(what) + "の応答がありません");
  return std::move(*done.value);
}

}  // namespace zelmo
