// Links and pipes: kinds never follow them, identities see through them on
// request, real paths resolve the folders above an entry but not the entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_entry.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

// a/file.txt, a/sub/, b/same -> a, b/to_file -> a/file.txt, b/dangling,
// b/hard.txt (a second name of a/file.txt), pipe.
class FileEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "a/sub");
    fs::create_directories(dir_ / "b");
    write_bytes(dir_ / "a/file.txt", "F");
    fs::create_directory_symlink(dir_ / "a", dir_ / "b/same");
    // A relative target is resolved from the folder holding the link, here b, so "../a/file.txt"
    // leads to a/file.txt.
    fs::create_symlink("../a/file.txt", dir_ / "b/to_file");
    fs::create_symlink(dir_ / "nowhere", dir_ / "b/dangling");
    fs::create_hard_link(dir_ / "a/file.txt", dir_ / "b/hard.txt");
    // A pipe is neither file, folder nor link, which makes it the sample for EntryKind::other.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  }
  fs::path p(const char* rel) const { return dir_ / rel; }
  TempDir dir_;
};

TEST_F(FileEntry, KindsNeverFollowLinks) {
  struct Case {
    const char* path;
    EntryKind want;
  };
  const std::vector<Case> cases = {
      {"a/file.txt", EntryKind::file},   {"a/sub", EntryKind::folder},
      {"b/same", EntryKind::link},       {"b/to_file", EntryKind::link},
      {"b/dangling", EntryKind::link},   {"pipe", EntryKind::other},
      {"gone", EntryKind::missing},      {"a/file.txt/below", EntryKind::missing},
      {"b/same/sub", EntryKind::folder},
  };
  // Only the last name of a path is left unfollowed: "b/same" is a link, but "b/same/sub" passes
  // through it and is a folder. Both missing entries must also leave the error empty, whether the
  // name is absent or its parent is a file.
  for (const Case& c : cases) {
    std::error_code ec;
    EXPECT_EQ(entry_kind(p(c.path), ec), c.want) << c.path;
    EXPECT_FALSE(ec) << c.path << ": " << ec.message();
  }
}

TEST_F(FileEntry, IdentityFindsTheSameItemWhateverThePath) {
  const auto file = file_identity(p("a/file.txt"), Follow::never);
  ASSERT_TRUE(file);
  EXPECT_EQ(file_identity(p("b/same/file.txt"), Follow::never), file);
  // A hard link is a second name for the same inode, so it matches even without following links.
  EXPECT_EQ(file_identity(p("b/hard.txt"), Follow::never), file);
  EXPECT_EQ(file_identity(p("b/to_file"), Follow::links), file);
  EXPECT_NE(file_identity(p("b/to_file"), Follow::never), file);
  EXPECT_FALSE(file_identity(p("b/dangling"), Follow::links));
  // The dangling link is an item of its own and has an identity, though its target has none.
  EXPECT_TRUE(file_identity(p("b/dangling"), Follow::never));

  EXPECT_TRUE(same_folder(p("b/same"), p("a")));
  EXPECT_TRUE(same_folder(p("b/same/sub/.."), p("a/")));
  EXPECT_FALSE(same_folder(p("b"), p("a")));
  // Two failed lookups would compare equal as empty optionals; same_folder needs both identities
  // to exist.
  EXPECT_FALSE(same_folder(p("gone"), p("gone")));
}

TEST_F(FileEntry, RealEntryPathResolvesTheFoldersAboveButNotTheEntry) {
  // The temporary folder may itself lie behind a link, so expected paths are built on its resolved
  // form.
  const fs::path real = *real_path(dir_.path());
  EXPECT_EQ(real_entry_path(p("b/same/sub")), real / "a/sub");
  EXPECT_EQ(real_entry_path(p("b/same/sub/")), real / "a/sub");
  EXPECT_EQ(real_entry_path(p("b/same")), real / "b/same");
  // ".." is taken from where the link leads: b/same is a, its parent is the temporary folder, then
  // b/to_file. Shortening the text would give b/b/to_file.
  EXPECT_EQ(real_entry_path(p("b/same/../b/to_file")), real / "b/to_file");
  EXPECT_EQ(real_path(p("b/same")), real / "a");
  EXPECT_FALSE(real_entry_path(p("gone/x")));
  EXPECT_EQ(real_entry_path("/"), fs::path("/"));
}

}  // namespace
}  // namespace zelmo
