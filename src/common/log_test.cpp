// The log: the bytes of one entry, the local time stamp, silence when the log
// cannot be written, and whole lines when many threads log at once.
#include "common/log.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/app_context.h"
#include "common/text.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

constexpr const char* STAMP = "2024-01-02 03:04:05";

struct EntryCase {
  const char* name;
  std::string message;
  std::string expected;  // the entry without the stamp and its blank
};

TEST(LogEntry, TrailingBlanksGoAndEveryLineBreakBecomesCrLf) {
  const std::vector<EntryCase> cases = {
      {"plain", "copied 3 files", "copied 3 files\r\n"},
      {"trailing blanks and tabs", "done \t \t", "done\r\n"},
      {"trailing line breaks", "done\n\r\n\r", "done\r\n"},
      {"trailing full-width blank", "done\xE3\x80\x80 \xE3\x80\x80", "done\r\n"},
      {"mixed trailing white space", "done\t\xE3\x80\x80\r\n \n", "done\r\n"},
      // Only the end is trimmed: the message's own indentation is kept.
      {"leading blanks stay", "  indented", "  indented\r\n"},
      {"inner full-width blank stays",
       "a\xE3\x80\x80"
       "b",
       "a\xE3\x80\x80"
       "b\r\n"},
      {"inner LF", "first\nsecond", "first\r\nsecond\r\n"},
      {"inner CR LF stays one break", "first\r\nsecond", "first\r\nsecond\r\n"},
      {"inner lone CR", "first\rsecond", "first\r\nsecond\r\n"},
      {"blank inner line kept", "first\n\nthird", "first\r\n\r\nthird\r\n"},
      {"CR before CR LF", "first\r\r\nsecond", "first\r\n\r\nsecond\r\n"},
      {"non-ASCII text", "コピーしました: C:\\データ", "コピーしました: C:\\データ\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_log_entry(STAMP, c.message), std::string(STAMP) + " " + c.expected);
  }
}

TEST(LogEntry, IllFormedInputStillGivesUtf8) {
  std::string entry = format_log_entry(STAMP, "bad \xFF\xC0 bytes");
  EXPECT_TRUE(is_valid_utf8(entry));
  EXPECT_EQ(entry.substr(0, 24), std::string(STAMP) + " bad ");
  EXPECT_TRUE(entry.ends_with(" bytes\r\n"));
}

// The stamp must be the local time, not UTC: a zone nine hours east makes the
// difference visible whatever the machine's own zone is.
TEST(LogWrite, StampsTheLocalTimeWithoutByteOrderMark) {
  TempDir dir;
  const fs::path log = dir / "zelmo_app.log";
  time_t before = 0;
  time_t after = 0;
  {
    ScopedEnv tz("TZ", std::string("UTC-9"));
    ::tzset();
    before = ::time(nullptr);
    write_log(log, "hello");
    after = ::time(nullptr);
  }
  ::tzset();

  const std::string text = read_bytes(log);
  ASSERT_EQ(text.size(), 19u + 1 + 5 + 2) << text;
  EXPECT_EQ(text.substr(19), " hello\r\n");
  std::set<std::string> allowed;
  for (time_t t = before; t <= after; ++t) {
    using namespace std::chrono;
    const sys_seconds shifted{seconds{t + 9 * 3600}};
    const sys_days day = floor<days>(shifted);
    const year_month_day date{day};
    const hh_mm_ss clock{shifted - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    allowed.insert(buf);
  }
  EXPECT_TRUE(allowed.contains(text.substr(0, 19))) << text;
}

TEST(LogWrite, AppendsToTheProgramFoldersLog) {
  TempDir dir;
  write_bytes(dir / "zelmo_app.log", "earlier entry\r\n");
  AppContext ctx(dir.path());
  ctx.log("first\nsecond  ");
  ctx.log("third");

  const std::regex expected(
      "earlier entry\r\n"
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} first\r\nsecond\r\n"
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} third\r\n");
  const std::string text = read_bytes(dir / "zelmo_app.log");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(LogWrite, FailureIsSilent) {
  TempDir dir;
  write_bytes(dir / "plain_file", "x");
  fs::create_directory(dir / "log_is_a_folder");
  const std::vector<std::pair<const char*, fs::path>> cases = {
      {"program folder missing", dir / "missing" / "zelmo_app.log"},
      {"program folder is a file", dir / "plain_file" / "zelmo_app.log"},
      {"log is a folder", dir / "log_is_a_folder"},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(write_log(path, "lost"));
  }
  // Silence must not come from creating what was missing.
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(read_bytes(dir / "plain_file"), "x");
  EXPECT_TRUE(fs::is_empty(dir / "log_is_a_folder"));

  AppContext nowhere(dir / "missing");
  EXPECT_NO_THROW(nowhere.log("lost too"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Long messages make a torn write likely if an entry were ever written in
// pieces.
TEST(LogWrite, ConcurrentThreadsWriteWholeLines) {
  // Windows appends each write to a handle opened for appending only at the
  // file's end in one step; Wine finds the end and then writes, so two
  // threads may write at the same place and one entry is lost.
  if (testing::under_wine())
    GTEST_SKIP() << "Wine: concurrent appends to one file may overwrite each other";
  constexpr int THREADS = 8;
  constexpr int PER_THREAD = 500;
  const std::string padding(300, 'x');
  TempDir dir;
  AppContext ctx(dir.path());

  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < PER_THREAD; ++i)
        ctx.log("thread " + std::to_string(t) + " entry " + std::to_string(i) + " " + padding);
    });
  }
  for (auto& th : threads) th.join();

  const std::string text = read_bytes(dir / "zelmo_app.log");
  ASSERT_TRUE(text.ends_with("\r\n"));
  const std::regex line_format(
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} thread (\\d) entry (\\d+) " + padding);
  std::set<std::pair<int, int>> seen;
  size_t lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    ++lines;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_format)) << "line " << lines << ": " << line;
    EXPECT_TRUE(seen.emplace(std::stoi(m[1]), std::stoi(m[2])).second) << line;
  }
  EXPECT_EQ(lines, size_t{THREADS * PER_THREAD});
  for (int t = 0; t < THREADS; ++t)
    for (int i = 0; i < PER_THREAD; ++i)
      EXPECT_TRUE(seen.contains({t, i})) << "thread " << t << " entry " << i;
}

}  // namespace
}  // namespace zelmo
