// Runs one piece of text recognition work (a recognition, the availability
// check) on a fresh thread of its own and waits for it at most a time limit.
// A fresh thread per call keeps the caller's thread state away from the
// platform engine; on Windows the thread is a single-threaded COM apartment.
// Work that overruns the limit is abandoned: it goes on alone, keeps what it
// needs alive itself, its result is dropped, and it never holds up the
// program's end. Any thread; the caller blocks until the work ends or the
// limit passes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/deadline.h"

namespace zelmo {

// The work did not end within its limit: "{label}が終わりませんでした（{limit} 秒待ちました）".
class OcrTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message of a time-out, the limit written as a person writes seconds
// ("120", "0.5").
std::string ocr_timeout_text(std::string_view label, double limit_sec);

// Makes the calling (fresh) thread what the platform engine needs for the
// work's life; a failure is ignored, the work then runs without it.
class OcrThreadSetup {
 public:
  OcrThreadSetup();
  ~OcrThreadSetup();
  OcrThreadSetup(const OcrThreadSetup&) = delete;
  OcrThreadSetup& operator=(const OcrThreadSetup&) = delete;

 private:
  bool entered_ = false;
};

// The work's result, run on a new thread; waits at most `limit_sec` seconds
// (without a limit, until the work ends). Throws OcrTimeout when the limit
// passes, the work's own failure unchanged when it fails, and
// std::runtime_error when no thread can be started.
template <typename T>
T ocr_thread(std::function<T()> work, std::optional<double> limit_sec,
             std::string_view label = "処理") {
  std::optional<std::chrono::duration<double>> limit;
  if (limit_sec) limit = std::chrono::duration<double>(*limit_sec);
  Waited<T> waited = wait_with_limit<T>(
      start_on_new_thread,
      [work = std::move(work)] {
        OcrThreadSetup setup;
        return work();
      },
      limit);
  switch (waited.end) {
    case WaitEnd::done:
      return std::move(*waited.value);
    case WaitEnd::timed_out:
      throw OcrTimeout(ocr_timeout_text(label, *limit_sec));
    case WaitEnd::not_started:
      break;
  }
  throw std::runtime_error(std::string(label) + "のスレッドを始められません");
}

}  // namespace zelmo
