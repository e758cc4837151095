// The program folder and the resource folder: a shipped file beside the
// executable wins over the one in _internal.
#include "common/app_context.h"

#include <gtest/gtest.h>

#include <string>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

// The name ending of an executable on this system ("" or ".exe").
constexpr const char* EXECUTABLE_SUFFIX = ZELMO_EXECUTABLE_SUFFIX;

TEST(AppContext, ShippedFileLookupPrefersTheProgramFolder) {
  TempDir dir;
  AppContext ctx(dir.path());
  EXPECT_EQ(ctx.bundle(), dir.path() / "_internal");
  fs::create_directories(ctx.bundle());

  EXPECT_FALSE(ctx.shipped("zelmo.html").has_value());
  write_bytes(ctx.bundle() / "zelmo.html", "shipped");
  EXPECT_EQ(ctx.shipped("zelmo.html"), ctx.bundle() / "zelmo.html");
  write_bytes(dir / "zelmo.html", "beside");
  EXPECT_EQ(ctx.shipped("zelmo.html"), dir / "zelmo.html");

  // A folder of that name is not a file.
  fs::create_directories(dir / "初期FAQ.md");
  write_bytes(ctx.bundle() / path_from_utf8("初期FAQ.md"), "seed");
  EXPECT_EQ(ctx.shipped("初期FAQ.md"), ctx.bundle() / path_from_utf8("初期FAQ.md"));
}

TEST(AppContext, ExecutableFolderHoldsThisTestProgram) {
  EXPECT_TRUE(
      fs::exists(executable_folder() / (std::string("zelmo_unit_tests") + EXECUTABLE_SUFFIX)));
}

}  // namespace
}  // namespace zelmo
