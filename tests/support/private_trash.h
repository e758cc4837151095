// One private freedesktop.org Trash for the whole test process: the data
// folder and home point into a temporary folder before GIO first reads them
// (it reads them once), so no test sends anything to the user's own Trash.
// Test-only; call from the test thread before anything touches the Trash.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo::testing {

// The private data folder; made, and put in place, at the first call.
inline const std::filesystem::path& private_data_home() {
  static TempDir* const dir = [] {
    auto* d = new TempDir();
    ::setenv("XDG_DATA_HOME", d->path().c_str(), 1);
    ::setenv("HOME", d->path().c_str(), 1);
    return d;
  }();
  return dir->path();
}

// Everything in the Trash folder `trash` ("…/Trash" or a disk's ".Trash-0"),
// by the name it has there.
inline std::vector<std::string> trash_contents(const std::filesystem::path& trash) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(trash / "files", ec))
    out.push_back(e.path().filename().string());
  return out;
}

}  // namespace zelmo::testing

// Fails the test when GIO was set up before the private folder was in place.
#define ASSERT_PRIVATE_TRASH()                                                                 \
  ASSERT_EQ(std::filesystem::path(g_get_user_data_dir()), zelmo::testing::private_data_home()) \
      << "GIO was used before this test could give it a private data folder"
