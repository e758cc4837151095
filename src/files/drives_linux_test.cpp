// The Linux drive list built from a mount table: which mounts a user sees in
// the sidebar, their names (escapes decoded, network marked) and order.
#include <gtest/gtest.h>

#include "files/drives.h"

namespace zelmo {

namespace {

// Mount points sit in the fifth field, but the type follows the lone "-", whose place shifts with
// the optional fields: index 6 for share, which has none, and 8 for remote, which has two. "\\040"
// reaches the parser as \040, decoded as 4 * 8 = 32, a blank.
constexpr const char* MOUNTINFO =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw,nosuid shared:3 - devtmpfs udev rw\n"
    "26 22 0:23 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
    "27 22 259:1 / /boot/efi rw,relatime shared:6 - vfat /dev/nvme0n1p1 rw\n"
    "28 22 259:3 / /home rw,relatime shared:7 - ext4 /dev/nvme0n1p3 rw\n"
    "40 26 0:45 / /run/user/1000 rw shared:300 - tmpfs tmpfs rw\n"
    "41 40 0:46 / /run/user/1000/gvfs rw shared:301 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "50 26 8:17 / /run/media/alice/USB\\040STICK rw shared:400 - vfat /dev/sdb1 rw\n"
    "51 26 8:33 / /run/media/bob/HIS rw shared:401 - vfat /dev/sdc1 rw\n"
    "52 22 8:49 / /media/alice/Photos rw shared:402 - exfat /dev/sdd1 rw\n"
    "53 22 8:65 / /mnt/backup rw shared:403 - ext4 /dev/sde1 rw\n"
    "54 22 0:50 / /mnt/wsl rw shared:404 - tmpfs none rw\n"
    "55 28 0:51 / /home/alice/nas rw shared:405 - nfs4 nas:/export rw\n"
    "56 28 0:52 / /home/alice/share rw - cifs //srv/share rw\n"
    "57 28 0:53 / /home/alice/remote rw shared:406 master:2 - fuse.sshfs alice@host: rw\n"
    "58 22 0:54 / /mnt/c rw - 9p C:\\134 rw,aname=drvfs\n"
    "59 22 0:55 / /srv/cloud rw - fuse.rclone gdrive: rw\n"
    "60 22 0:56 / /media rw - ext4 /dev/sdf1 rw\n"
    "61 22 8:66 / /mnt/backup rw shared:407 - ext4 /dev/sde2 rw\n"
    "62 22 0:57 / /sys/fs/fuse/connections rw - fusectl fusectl rw\n"
    "garbage line\n";

// Records keep the table's order. Bob's stick is left out because /run/media is searched only
// under the given user, /media itself because a volume must lie below it, and /mnt/wsl because its
// tmpfs type is dropped before the path is looked at.
TEST(DrivesFromMountinfo, RootThenUserVolumesAndNetworkMounts) {
  auto entry = [](const char* name, const char* path) {
    return json{{"name", name}, {"path", path}};
  };
  // /mnt/backup is mounted twice but listed once. The 9p mount "c" stays unmarked, since the
  // second character of its source is a colon.
  const json want = json::array({
      entry("/", "/"),
      entry("USB STICK", "/run/media/alice/USB STICK"),
      entry("Photos", "/media/alice/Photos"),
      entry("backup", "/mnt/backup"),
      entry("nas（ネットワーク）", "/home/alice/nas"),
      entry("share（ネットワーク）", "/home/alice/share"),
      entry("remote（ネットワーク）", "/home/alice/remote"),
      entry("c", "/mnt/c"),
      entry("cloud（ネットワーク）", "/srv/cloud"),
  });
  EXPECT_EQ(drives_from_mountinfo(MOUNTINFO, "alice"), want);
}

TEST(DrivesFromMountinfo, EmptyTableStillHasTheRoot) {
  EXPECT_EQ(drives_from_mountinfo("", ""), json::array({{{"name", "/"}, {"path", "/"}}}));
}

// The other records depend on the machine running the test, so only the first one is compared.
TEST(Drives, RealTableStartsWithTheRoot) {
  json d = drives();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0], (json{{"name", "/"}, {"path", "/"}}));
}

}  // namespace
}  // namespace zelmo
