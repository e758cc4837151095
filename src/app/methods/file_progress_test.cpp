// The answers around long file work: the overwrite dialog's details of both
// sides, and the progress record as the page reads it.
#include "app/methods/file_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

std::string u8(const fs::path& p) { return path_to_utf8(p); }

TEST(PasteClashes, DescribeBothSidesOfEveryTakenName) {
  TempDir src, dst;
  write_bytes(src / "報告.txt", "12345");
  write_bytes(dst / "報告.txt", "12");
  fs::create_directory(src / "資料");
  fs::create_directory(dst / "資料");
  write_bytes(src / "新規.txt", "x");
  const fs::file_time_type old_time =
      fs::last_write_time(dst / "報告.txt") - std::chrono::hours(48);
  fs::last_write_time(dst / "報告.txt", old_time);

  const json out =
      paste_clashes({u8(src / "報告.txt"), u8(src / "資料"), u8(src / "新規.txt")}, u8(dst.path()));
  ASSERT_EQ(out.size(), 2u) << out.dump();
  EXPECT_EQ(out[0]["name"], "報告.txt");
  EXPECT_EQ(out[0]["src"]["size"], 5);
  EXPECT_EQ(out[0]["dst"]["size"], 2);
  EXPECT_EQ(out[0]["src"]["dir"], false);
  // What is pasted is two days newer than what is there.
  const double age = out[0]["src"]["mtime"].get<double>() - out[0]["dst"]["mtime"].get<double>();
  EXPECT_NEAR(age, 48 * 3600, 5);
  EXPECT_EQ(out[1]["name"], "資料");
  EXPECT_EQ(out[1]["src"]["dir"], true);
  EXPECT_TRUE(out[1]["src"]["size"].is_null());
  EXPECT_TRUE(out[1]["dst"]["mtime"].is_number());
}

TEST(OpProgressAnswer, ReportsUnknownTotalsAndTimeAsNull) {
  OpSnapshot s;
  s.running = true;
  s.bytes_done = 25;
  s.items_done = 1;
  s.items_total = 4;
  s.current = "図面.dwg";
  s.elapsed = 2.0;
  json a = op_progress_json(s);
  EXPECT_TRUE(a["bytes_total"].is_null());
  EXPECT_TRUE(a["rest"].is_null());
  EXPECT_EQ(a["items_total"], 4);
  EXPECT_EQ(a["current"], "図面.dwg");
  // A quarter done in two seconds leaves six.
  s.bytes_total = 100;
  a = op_progress_json(s);
  EXPECT_EQ(a["bytes_total"], 100);
  EXPECT_DOUBLE_EQ(a["rest"].get<double>(), 6.0);
}

}  // namespace
}  // namespace zelmo
