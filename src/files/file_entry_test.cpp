// Kinds, identities and real paths of plain entries on every system; links
// and pipes are in file_entry_linux_test.cpp.
#include "files/file_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

// a/file.txt, a/sub/, b/hard.txt (a second name of a/file.txt).
class PlainEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "a" / "sub");
    fs::create_directories(dir_ / "b");
    write_bytes(dir_ / "a" / "file.txt", "F");
    // The file must be written first, since a hard link can only be made to an existing file on
    // the same volume.
    fs::create_hard_link(dir_ / "a" / "file.txt", dir_ / "b" / "hard.txt");
  }
  // Turns "/" into the system's own separator but leaves ".." in place, so the tests can pass
  // unresolved paths.
  fs::path p(const char* rel) const { return dir_.path() / fs::path(rel).make_preferred(); }
  TempDir dir_;
};

TEST_F(PlainEntry, Kinds) {
  struct Case {
    const char* path;
    EntryKind want;
  };
  // The last two cases lack more than the final name: one has no parent, the other has a file as
  // its parent.
  const std::vector<Case> cases = {
      {"a/file.txt", EntryKind::file},     {"a/sub", EntryKind::folder},
      {"b/hard.txt", EntryKind::file},     {"gone", EntryKind::missing},
      {"gone/deeper", EntryKind::missing}, {"a/file.txt/below", EntryKind::missing},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    EXPECT_EQ(entry_kind(p(c.path), ec), c.want) << c.path;
    // A missing entry is an answer and not an error, so ec must stay clear for those cases too.
    EXPECT_FALSE(ec) << c.path << ": " << ec.message();
  }
}

TEST_F(PlainEntry, IdentityFollowsTheItemNotTheName) {
  const auto file = file_identity(p("a/file.txt"), Follow::never);
  // Stops here when empty, because two empty optionals compare equal and the checks below could
  // pass without any identity.
  ASSERT_TRUE(file);
  EXPECT_EQ(file_identity(p("b/hard.txt"), Follow::never), file);
  EXPECT_EQ(file_identity(p("a/sub/../file.txt"), Follow::links), file);
  EXPECT_NE(file_identity(p("a/sub"), Follow::never), file);
  EXPECT_FALSE(file_identity(p("gone"), Follow::never));

  EXPECT_TRUE(same_folder(p("a/sub/.."), p("a")));
  EXPECT_FALSE(same_folder(p("b"), p("a")));
  // Without an identity nothing matches, not even the same spelling twice.
  EXPECT_FALSE(same_folder(p("gone"), p("gone")));
}

TEST_F(PlainEntry, RealEntryPathOfPlainFolders) {
  // The temporary folder may itself be reached through a link, so expected paths start from its
  // resolved form.
  const fs::path real = *real_path(dir_.path());
  EXPECT_EQ(real_entry_path(p("a/sub")), real / "a" / "sub");
  EXPECT_EQ(real_entry_path(p("b/../a/file.txt")), real / "a" / "file.txt");
  EXPECT_FALSE(real_entry_path(p("gone/x")));
}

}  // namespace
}  // namespace zelmo
