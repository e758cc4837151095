// A real program started by start_process on Windows: the command
// interpreter, which writes the folder it runs in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/environment.h"
#include "common/file_io.h"
#include "common/process.h"
#include "support/temp_dir.h"
#include "support/written_file.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

TEST(StartProcess, RunsTheProgramInTheWorkingFolder) {
  testing::TempDir dir;
  const fs::path work = dir / "work folder";
  fs::create_directory(work);
  const std::optional<std::string> cmd = env_value("ComSpec");
  ASSERT_TRUE(cmd.has_value());
  EXPECT_EQ(start_process({*cmd, "/d", "/c", "cd>out"}, path_to_utf8(work)), "");
  EXPECT_EQ(testing::wait_for_written(work / "out"), path_to_utf8(work) + "\r\n");
}

}  // namespace
}  // namespace zelmo
