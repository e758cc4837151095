// The address bar's question: folder, file or nothing, with the path expanded
// like every path from the page.
#include "app/methods/address.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

TEST(PathKind, TellsAFolderAFileAndNothingApart) {
  TempDir dir;
  const AppContext ctx(dir.path());
  std::filesystem::create_directories(dir.path() / path_from_utf8("書類"));
  write_bytes(dir.path() / path_from_utf8("書類/見積.txt"), "x");
  const std::string root = path_to_utf8(dir.path());
  ScopedEnv var("ZELMO_ADDRESS_TEST", root);
  struct Case {
    std::string typed;
    std::string path;
    const char* kind;
  };
  const Case cases[] = {
      {path_to_utf8(dir.path() / path_from_utf8("書類")),
       path_to_utf8(dir.path() / path_from_utf8("書類")), "folder"},
      {path_to_utf8(dir.path() / path_from_utf8("書類/見積.txt")),
       path_to_utf8(dir.path() / path_from_utf8("書類/見積.txt")), "file"},
      {path_to_utf8(dir.path() / path_from_utf8("書類/ない")),
       path_to_utf8(dir.path() / path_from_utf8("書類/ない")), "missing"},
      {path_to_utf8(dir.path() / path_from_utf8("ない/もっとない")),
       path_to_utf8(dir.path() / path_from_utf8("ない/もっとない")), "missing"},
      {"", "", "missing"},
  };
  for (const Case& c : cases) {
    const json got = path_kind(ctx, c.typed, 60.0);
    EXPECT_EQ(got["kind"], c.kind) << c.typed;
    // Compared as paths: the separators may come back in the system's own form.
    EXPECT_EQ(path_from_utf8(got["path"].get<std::string>()), path_from_utf8(c.path)) << c.typed;
  }
  // Expanded first, as list_dir does.
  const json got = path_kind(ctx, "%ZELMO_ADDRESS_TEST%/書類", 60.0);
  EXPECT_EQ(got["kind"], "folder");
  EXPECT_EQ(path_from_utf8(got["path"].get<std::string>()), dir.path() / path_from_utf8("書類"));
}

TEST(PathKind, IsABridgeMethod) {
  TempDir dir;
  Bridge bridge;
  register_address_methods(bridge, AppContext(dir.path()));
  const CallOutcome out = bridge.call("path_kind", json::array({path_to_utf8(dir.path())}));
  ASSERT_EQ(out.kind, CallOutcome::Kind::ok) << out.error;
  EXPECT_EQ(out.value["kind"], "folder");
}

}  // namespace
}  // namespace zelmo
