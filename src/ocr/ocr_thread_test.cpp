// Recognition work on a thread of its own: results and failures come back
// unchanged, every call gets a fresh thread, and work that overruns its limit
// is abandoned with the time-out text.
#include "ocr/ocr_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace zelmo {
namespace {

TEST(OcrThread, ResultAndFailureComeBackUnchanged) {
  EXPECT_EQ(ocr_thread<std::string>([] { return std::string("見積書"); }, 60.0, "文字認識"),
            "見積書");
  EXPECT_EQ(ocr_thread<int>([] { return 7; }, std::nullopt), 7);
  struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  try {
    ocr_thread<int>([]() -> int { throw EngineError("画像を切り分けられませんでした。"); }, 60.0);
    ADD_FAILURE() << "the work's failure was not passed on";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "画像を切り分けられませんでした。");
  }
}

TEST(OcrThread, EveryCallRunsOnAFreshThread) {
  // State a thread keeps for itself never carries over to the next call.
  static thread_local int runs = 0;
  const auto run = [] { return ++runs; };
  EXPECT_EQ(ocr_thread<int>(run, 60.0), 1);
  EXPECT_EQ(ocr_thread<int>(run, std::nullopt), 1);
  EXPECT_EQ(runs, 0);
  EXPECT_NE(ocr_thread<std::thread::id>([] { return std::this_thread::get_id(); }, 60.0),
            std::this_thread::get_id());
}

TEST(OcrThread, WorkOverItsLimitIsAbandoned) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  try {
    ocr_thread<std::string>(
        [released] {
          released.wait();
          return std::string("late");
        },
        0.05, "文字認識");
    ADD_FAILURE() << "no time-out";
  } catch (const OcrTimeout& e) {
    EXPECT_STREQ(e.what(), "文字認識が終わりませんでした（0.05 秒待ちました）");
  }
  // The abandoned work ends later; its result is dropped.
  release->set_value();
  EXPECT_EQ(ocr_thread<int>([] { return 1; }, 60.0), 1);
}

TEST(OcrThread, TimeOutText) {
  struct Case {
    const char* label;
    double limit;
    const char* want;
  };
  const Case cases[] = {
      {"文字認識", 120, "文字認識が終わりませんでした（120 秒待ちました）"},
      {"文字認識の確認", 60, "文字認識の確認が終わりませんでした（60 秒待ちました）"},
      {"処理", 0.5, "処理が終わりませんでした（0.5 秒待ちました）"},
  };
  for (const Case& c : cases) EXPECT_EQ(ocr_timeout_text(c.label, c.limit), c.want) << c.label;
}

}  // namespace
}  // namespace zelmo
