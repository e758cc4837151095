// Folder size on Linux: links are counted as themselves and never entered,
// and a folder that cannot be read is an error while the rest is counted.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "files/folder_size.h"
#include "files/folder_size_counts_test.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::counts;
using testing::TempDir;
using testing::want;
using testing::write_bytes;

TEST(FolderSize, CountsTheTreeWithoutEnteringLinks) {
  TempDir prog, data;
  AppContext ctx{prog.path()};
  const fs::path& d = data.path();
  fs::create_directories(d / "a" / "b" / "c");
  fs::create_directory(d / "empty");
  write_bytes(d / "top.bin", std::string(100, 'x'));
  write_bytes(d / "a" / "one", std::string(20, 'x'));
  write_bytes(d / "a" / "b" / "c" / "deep", std::string(3, 'x'));
  write_bytes(d / "a" / ".hidden", std::string(7, 'x'));
  // Outside the tree: entering the link would add its 5000 bytes.
  fs::create_directory(prog / "outside");
  write_bytes(prog / "outside" / "big", std::string(5000, 'x'));
  fs::create_directory_symlink(prog / "outside", d / "link-to-outside");
  const std::uint64_t link_size = (prog / "outside").string().size();

  const FolderSize r = get_folder_size(ctx, d.string());
  EXPECT_EQ(counts(r), want(100 + 20 + 3 + 7 + link_size, 5, 4, 0));
  EXPECT_GE(r.sec, 0);

  // A sub-tree alone: its own folders and files only.
  EXPECT_EQ(counts(get_folder_size(ctx, (d / "a").string())), want(30, 3, 2, 0));
}

// Whatever a link leads to, it is one small file of its own: the tree below
// a linked folder, the bytes of a linked file, a loop and a missing target
// never change the count.
TEST(FolderSize, LinksNeverLoopNorCountTheirTargets) {
  struct Case {
    const char* name;
    const char* target;  // relative to the link's folder
  };
  const Case cases[] = {
      {"up", ".."},                      // a loop back to the top
      {"self", "."},                     // a loop to its own folder
      {"again", "../a"},                 // the same folder a second time
      {"file-again", "../a/one"},        // a file of the tree a second time
      {"outside", "../../outside/big"},  // a file outside the tree
      {"nowhere", "missing"},            // a dangling link
      {"ring", "ring"},                  // a link to itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir prog, data;
    AppContext ctx{prog.path()};
    const fs::path d = data.path() / "tree";
    fs::create_directories(d / "a");
    fs::create_directories(d / "links");
    write_bytes(d / "a" / "one", std::string(20, 'x'));
    fs::create_directory(data.path() / "outside");
    write_bytes(data.path() / "outside" / "big", std::string(5000, 'x'));
    fs::create_symlink(c.target, d / "links" / c.name);
    const std::uint64_t link_size = std::string(c.target).size();
    EXPECT_EQ(counts(get_folder_size(ctx, d.string())), want(20 + link_size, 2, 2, 0));
  }
}

// As "nobody" a closed sub-folder cannot be read; the rest is still counted.
TEST(FolderSize, UnreadableSubFolderCountsAsErrorAndTheRestGoesOn) {
  TempDir prog, data;
  AppContext ctx{prog.path()};
  const fs::path d = data.path() / "tree";
  fs::create_directories(d / "closed");
  fs::create_directories(d / "open");
  write_bytes(d / "closed" / "secret", std::string(50, 'x'));
  write_bytes(d / "open" / "f", std::string(8, 'x'));
  fs::permissions(data.path(), fs::perms::all);
  fs::permissions(d, fs::perms::all);
  fs::permissions(d / "open", fs::perms::all);
  fs::permissions(d / "open" / "f", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(d / "closed", fs::perms::owner_all);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
    } else {
      fs::permissions(d / "closed", fs::perms::none);
    }
    const FolderSize r = get_folder_size(ctx, d.string());
    _exit(counts(r) == want(8, 1, 2, 1) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  fs::permissions(d / "closed", fs::perms::owner_all);
  fs::permissions(data.path(), fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong counts, 3: cannot drop rights";
}

}  // namespace
}  // namespace zelmo
