// The dispatcher: defaults for missing arguments, failures turned into the
// rejection text, calls on threads of their own, and names that are refused.
#include "web/bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>

namespace zelmo {
namespace {

Bridge sample_bridge() {
  Bridge b;
  b.add("greet", [](const json& a) {
    return json(arg_string(a, 0, "名無し") + ":" + std::to_string(arg_int(a, 1, 3)) + ":" +
                (arg_bool(a, 2, true) ? "t" : "f"));
  });
  b.add("fail", [](const json&) -> json { throw std::runtime_error("フォルダがありません"); });
  b.add("strings", [](const json& a) { return json(arg_strings(a, 0)); });
  return b;
}

TEST(Bridge, MissingOrNullArgumentsTakeTheirDefaults) {
  const Bridge b = sample_bridge();
  const std::pair<json, std::string> cases[] = {
      {json::array(), "名無し:3:t"},
      {json::array({"太郎"}), "太郎:3:t"},
      {json::array({"太郎", 7, false}), "太郎:7:f"},
      {json::array({"太郎", 7.9}), "太郎:7:t"},
      {json::array({nullptr, nullptr, false}), "名無し:3:f"},
      {json::object(), "名無し:3:t"},  // not an array: no arguments at all
  };
  for (const auto& [args, want] : cases) {
    CallOutcome got = b.call("greet", args);
    ASSERT_EQ(got.kind, CallOutcome::Kind::ok) << args.dump();
    EXPECT_EQ(got.value, want) << args.dump();
  }
}

TEST(Bridge, FailuresBecomeTheRejectionText) {
  const Bridge b = sample_bridge();
  CallOutcome thrown = b.call("fail", json::array());
  EXPECT_EQ(thrown.kind, CallOutcome::Kind::failed);
  EXPECT_EQ(thrown.error, "フォルダがありません");
}

// Arguments a method cannot take end the call as bad_arguments, never the
// program: wrong types, numbers that no whole number can hold (converting
// them is undefined, and an unsigned one would wrap to a negative index),
// and texts with a NUL, which the system would cut short ("new\0.exe" would
// become "new").
TEST(Bridge, ArgumentsThatCannotBeTakenAreBadArguments) {
  const Bridge b = sample_bridge();
  const json bad[] = {
      json::array({42}),
      json::array({"a", "b"}),
      json::array({"a", 1, "x"}),
      json::array({"a", 1e300}),
      json::array({"a", -1e30}),
      json::array({"a", std::nan("")}),
      json::array({"a", std::numeric_limits<double>::infinity()}),
      json::array({"a", json(18446744073709551615ull)}),
      json::array({std::string("new\0.exe", 8)}),
  };
  for (const json& args : bad) {
    CallOutcome got = b.call("greet", args);
    EXPECT_EQ(got.kind, CallOutcome::Kind::bad_arguments) << args.dump();
    EXPECT_FALSE(got.error.empty());
  }
  for (const json& list : {json::array({"a", 1}), json::array({"ok", std::string("a\0b", 3)})}) {
    CallOutcome got = b.call("strings", json::array({list}));
    EXPECT_EQ(got.kind, CallOutcome::Kind::bad_arguments) << list.dump();
  }
  // The largest whole numbers still arrive intact.
  EXPECT_EQ(b.call("greet", json::array({"a", json(9223372036854775807ull)})).value,
            "a:9223372036854775807:t");
  EXPECT_EQ(b.call("greet", json::array({"a", json(-9223372036854775807ll - 1)})).value,
            "a:-9223372036854775808:t");
}

TEST(Bridge, UnknownAndUnderscoreNamesAreRefused) {
  Bridge b = sample_bridge();
  EXPECT_THROW(b.add("_on_ui", [](const json&) { return json(); }), std::invalid_argument);
  EXPECT_THROW(b.add("", [](const json&) { return json(); }), std::invalid_argument);
  for (const char* name : {"_on_ui", "nothing", "", "greet2", "GREET"}) {
    EXPECT_FALSE(b.has(name));
    EXPECT_EQ(b.call(name, json::array()).kind, CallOutcome::Kind::unknown_method) << name;
  }
  std::promise<CallOutcome> p;
  b.call_async("_window", json::array(), [&](CallOutcome o) { p.set_value(std::move(o)); });
  EXPECT_EQ(p.get_future().get().kind, CallOutcome::Kind::unknown_method);
}

TEST(Bridge, ABlockedCallDoesNotDelayAnother) {
  Bridge b;
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  b.add("hang", [&](const json&) {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
    return json("released");
  });
  b.add("quick", [](const json&) { return json("quick"); });

  std::promise<CallOutcome> hung, fast;
  b.call_async("hang", json::array(), [&](CallOutcome o) { hung.set_value(std::move(o)); });
  b.call_async("quick", json::array(), [&](CallOutcome o) { fast.set_value(std::move(o)); });
  // The quick call completes while the first one is still blocked.
  EXPECT_EQ(fast.get_future().get().value, "quick");
  auto hung_future = hung.get_future();
  EXPECT_EQ(hung_future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  EXPECT_EQ(hung_future.get().value, "released");
}

}  // namespace
}  // namespace zelmo
