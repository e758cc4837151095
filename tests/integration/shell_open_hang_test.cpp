// Opening a file whose reads never return, as on a stalled cloud or network
// folder: the desktop must look inside such a file to tell its type, and the
// answer still comes once the wait is over, the opening counted as under way.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/shell_open.h"
#include "hang_mount.h"

namespace zelmo {
namespace {

TEST(ShellOpenHang, AnOpeningStillUnderWayAfterTheWaitCountsAsStarted) {
  SKIP_WITHOUT_FUSE(mount);
  // Were the answer to wait for the desktop, this call would block until the
  // mount is taken down at the end of the test, and never return "".
  EXPECT_EQ(shell_open((mount / "stuck").string(), 0.3), "");
}

}  // namespace
}  // namespace zelmo
