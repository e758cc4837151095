/*
 * Runs against the real system, so the tests assert rules that hold for whatever folders the
 * machine has instead of fixed paths.
 */
#include "files/places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "files/drives.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

// The folders come in the sidebar's order, each an existing folder, none of
// them the home folder again under another label.
TEST(Places, UserFoldersExistComeInOrderAndNeverRepeatTheHome) {
  const std::vector<std::string> order = {"home", "desktop", "documents", "downloads", "pictures"};
  const std::vector<UserPlace> got = user_places();
  size_t last = 0;
  const std::string home = user_place_path("home");
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(got[i].path);
    const auto at = std::find(order.begin(), order.end(), got[i].kind);
    ASSERT_NE(at, order.end());
    // Positions must rise strictly, so a repeated kind fails as well as a swapped one. Gaps are
    // fine: home then documents gives 0 and 2. The first entry has no predecessor to compare with.
    EXPECT_TRUE(i == 0 || static_cast<size_t>(at - order.begin()) > last);
    last = static_cast<size_t>(at - order.begin());
    EXPECT_TRUE(std::filesystem::is_directory(path_from_utf8(got[i].path)));
    EXPECT_FALSE(got[i].name.empty());
    if (got[i].kind != "home") EXPECT_NE(got[i].path, home);
  }
}

TEST(Places, DriveSpaceOfAFolderIsItsVolumesAndMissingPlacesHaveNone) {
  testing::TempDir dir;
  const auto space = drive_space(path_to_utf8(dir.path()));
  // Has to be an ASSERT, since the lines below dereference the optional.
  ASSERT_TRUE(space);
  EXPECT_GT(space->total, 0u);
  EXPECT_LE(space->free, space->total);
  EXPECT_FALSE(drive_space(path_to_utf8(dir.path() / "nowhere")));
}

}  // namespace
}  // namespace zelmo
