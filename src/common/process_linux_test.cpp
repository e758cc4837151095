// A real program started by start_process on POSIX systems: its working
// folder and arguments arrive exactly, whatever a shell would make of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "common/process.h"
#include "support/temp_dir.h"
#include "support/written_file.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;

TEST(StartProcess, RunsTheProgramWithExactArgumentsInTheWorkingFolder) {
  testing::TempDir dir;
  const fs::path work = dir / "work folder";
  fs::create_directory(work);
  // The script writes its working folder and arguments; the file name holds
  // characters a shell would act on, which must arrive untouched.
  const std::string hostile = "a \"b\" & c; $(touch pwned) `id`";
  EXPECT_EQ(
      start_process({"/bin/sh", "-c", "{ pwd; printf '%s\\n' \"$@\"; } > out.tmp && mv out.tmp out",
                     "sh", hostile, ""},
                    path_to_utf8(work)),
      "");
  EXPECT_EQ(testing::wait_for_written(work / "out"), path_to_utf8(work) + "\n" + hostile + "\n\n");
  EXPECT_FALSE(fs::exists(work / "pwned"));
}

TEST(StartProcess, AFailureToStartIsSaidInJapanese) {
  testing::TempDir dir;
  const std::string missing_folder = path_to_utf8(dir / "no such folder");
  EXPECT_EQ(start_process({path_to_utf8(dir / "missing-program")}, ""), "見つかりません");
  EXPECT_EQ(start_process({path_to_utf8(dir.path())}, ""), "アクセスが拒否されました");
  EXPECT_EQ(start_process({"/bin/true"}, missing_folder),
            "作業フォルダに移れません: " + missing_folder);
}

}  // namespace
}  // namespace zelmo
