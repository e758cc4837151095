// The test fixture of whole searches: a program folder (settings, speed file,
// recognition cache) and a folder to search, both in a fresh temporary
// folder that goes with the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/app_context.h"
#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {

class SearchFolderTest : public ::testing::Test {
 protected:
  SearchFolderTest() {
    std::filesystem::create_directories(tmp_ / "app");
    std::filesystem::create_directories(tmp_ / "root");
  }

  AppContext ctx() const { return AppContext(tmp_ / "app"); }
  std::filesystem::path root() const { return tmp_ / "root"; }
  std::string root_text() const { return path_to_utf8(root()); }

  // A file under the root; "/" in `rel` separates folders.
  void put(const std::string& rel, std::string_view bytes) const {
    const std::filesystem::path p = path_from_utf8(root_text() + "/" + rel);
    std::filesystem::create_directories(p.parent_path());
    testing::write_bytes(p, bytes);
  }

  testing::TempDir tmp_;
};

}  // namespace zelmo
