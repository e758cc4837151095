// The hand-over between two starts: which folder the command line names, and
// the request file that the new start writes and the running one takes.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string_view>
#include <thread>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

TEST(LaunchPath, FirstArgumentNamingAFolderOrAFile) {
  TempDir d;
  fs::create_directories(d / "作業" / "sub");
  write_bytes(d / "作業" / "memo.txt", "x");
  const std::string base = d.path().string();
  AppContext ctx(d.path());
  ScopedEnv var("ZELMO_T_BASE", base);
  // The answer is in the system's own form, whatever separators came in.
  const auto in_base = [&](std::string_view rel) {
    // On Windows make_preferred() turns "/" into "\"; on Linux it changes nothing.
    return path_to_utf8((d.path() / path_from_utf8(rel)).make_preferred());
  };
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // Arguments are tried in order: those starting with "-" and the missing "/none" are passed over
  // for the next one. The path ending in "sub/.." normalizes to "作業/", and launch_path() then
  // drops the trailing separator, as it does for "/作業/". The two spellings of the variable, one of
  // them in quotes, go through expand().
  const Case cases[] = {
      {{}, ""},
      {{base + "/作業"}, in_base("作業")},
      {{base + "/作業/"}, in_base("作業")},
      {{base + "/作業/memo.txt"}, in_base("作業")},
      {{"--serve", "-x", base + "/作業/sub"}, in_base("作業/sub")},
      {{base + "/none", base + "/作業"}, in_base("作業")},
      {{"", "  ", base + "/none"}, ""},
      {{"\"$ZELMO_T_BASE/作業\""}, in_base("作業")},
      {{"%ZELMO_T_BASE%/作業/sub/.."}, in_base("作業")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(launch_path(ctx, c.args), c.want) << ::testing::PrintToString(c.args);
}

TEST(LaunchPath, RelativeArgumentBecomesAFullPath) {
  TempDir d;
  fs::create_directories(d / "rel");
  AppContext ctx(d.path());
  // The working folder belongs to the whole process, so it is put back before the check and later
  // tests do not start inside this test's folder.
  fs::path old = fs::current_path();
  fs::current_path(d.path());
  std::string got = launch_path(ctx, {"rel"});
  fs::current_path(old);
  // The system reports the working folder with symbolic links resolved, so the expected path needs
  // canonical() where the temporary folder is reached through a link.
  EXPECT_EQ(got, (fs::canonical(d.path()) / "rel").string());
}

TEST(RequestFile, InTempElseInTheProgramFolder) {
  TempDir d, t;
  AppContext ctx(d.path());
  {
    ScopedEnv temp("TEMP", t.path().string());
    EXPECT_EQ(request_file(ctx), t.path() / "qx_open_request.txt");
  }
  // request_file() treats a missing TEMP like an empty one and falls back to the program folder.
  ScopedEnv no_temp("TEMP", static_cast<const std::string*>(nullptr));
  EXPECT_EQ(request_file(ctx), d.path() / "qx_open_request.txt");
}

TEST(TakeRequests, RenamesReadsTrimsAndDeletes) {
  TempDir d;
  const fs::path req = d / "qx_open_request.txt";
  EXPECT_FALSE(take_requests(req, 42).has_value());
  // Four lines go in and three come out: the first loses its byte order mark, the empty third is
  // dropped, and the last loses its outer blanks but keeps the one inside "/c d".
  write_bytes(req, "\xEF\xBB\xBF/a/b\r\n*\r\n\r\n  /c d  \r\n");
  // It has the very name that process 42 renames to. The rename must replace it, and its text must
  // not appear among the lines.
  write_bytes(d / "qx_open_request_42.txt", "an older taken file");
  auto lines = take_requests(req, 42);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (std::vector<std::string>{"/a/b", "*", "/c d"}));
  EXPECT_FALSE(fs::exists(req));
  EXPECT_FALSE(fs::exists(d / "qx_open_request_42.txt"));
}

// Members are built in the order declared: both folders must exist before temp_var and ctx take
// their paths. Requests go to temp and the log to prog, so neither disturbs the other.
struct HandOverFixture {
  TempDir prog, temp;
  ScopedEnv temp_var{"TEMP", temp.path().string()};
  AppContext ctx{prog.path()};
  // Generous for a request that is taken (the answer comes as soon as it is),
  // short for one nobody takes.
  HandOverTiming patient{0.01, 500, 0.01, 1, 0.1};
  // 30 checks of 0.01 s give up after about 0.3 s; the 500 of patient allow about 5 s.
  HandOverTiming fast{0.01, 30, 0.01, 1, 0.1};
  fs::path req() const { return temp / "qx_open_request.txt"; }
  std::string log() const {
    auto p = prog / "zelmo_app.log";
    return fs::exists(p) ? read_bytes(p) : std::string();
  }
};

TEST(HandOver, TakenRequestAnswersTrue) {
  HandOverFixture f;
  std::atomic<bool> stop{false};
  std::string seen;
  std::thread taker([&] {
    while (!stop) {
      if (auto lines = take_requests(f.req(), 7)) {
        for (auto& l : *lines) seen += l + "|";
        // A file taken before its line was written gives an empty list, so the loop goes on until
        // a line arrives.
        if (!lines->empty()) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_TRUE(hand_over(f.ctx, "", f.patient));
  // If hand_over() gave up first, only this flag ends the taker's loop; without it join() would
  // wait for ever.
  stop = true;
  // The taker writes to seen without a lock, so it may be read only after the join.
  taker.join();
  EXPECT_EQ(seen, "*|");  // no folder named: "*"
  EXPECT_EQ(f.log(), "");
}

TEST(HandOver, UntakenRequestIsRemovedAndLogged) {
  HandOverFixture f;
  write_bytes(f.req(), "/earlier\r\n");  // another start's line, appended to
  EXPECT_FALSE(hand_over(f.ctx, "/srv/作業", f.fast));
  EXPECT_FALSE(fs::exists(f.req()));
  EXPECT_NE(f.log().find("[second] 先に動いている窓が応答しないので、別の窓で起動します"),
            std::string::npos);
}

TEST(HandOver, UnwritableRequestFileAnswersFalseAndLogs) {
  HandOverFixture f;
  fs::create_directories(f.req());  // a folder where the file should go
  // The append fails before the waiting loop starts, so the timing plays no part here.
  EXPECT_FALSE(hand_over(f.ctx, "/x", f.fast));
  EXPECT_NE(f.log().find("[second] 依頼を書けません: "), std::string::npos) << f.log();
}

}  // namespace
}  // namespace zelmo
