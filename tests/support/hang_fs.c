/* A tiny FUSE file system that stalls on purpose, for the tests of time limits:
 * "/slow" blocks every listing until the release file exists (as a cloud or
 * network folder that stops answering), "/drip" is an endless chain of folders
 * "d" each listed after 300 ms, "/ok" answers at once with one file, and the
 * file "/stuck" (no extension, so a reader must look inside to tell its type)
 * blocks every read until the release file exists. "/big/data.bin" is a large
 * file on a share that delivers slowly: every read waits a little (with "-s",
 * one read at a time, it takes many seconds to copy), its bytes following a
 * fixed pattern (byte i is (i * 7 + i / 4093) & 0xFF) so a copy can be checked.
 * Usage: hang_fs RELEASE_FILE MOUNT_POINT [fuse options, e.g. -f]. Test-only. */
#define FUSE_USE_VERSION 31

#include <errno.h>
#include <fuse.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* release_file;
static const char OK_TEXT[] = "hello";
static const off_t BIG_SIZE = (off_t)48 << 20;
static const useconds_t BIG_READ_WAIT_US = 25 * 1000;

/* "/drip" followed by any number of "/d"; with `file` set, ending in "/f". */
static int is_drip(const char* path, int file) {
  if (strncmp(path, "/drip", 5) != 0) return 0;
  path += 5;
  while (strncmp(path, "/d", 2) == 0 && (path[2] == 0 || path[2] == '/')) path += 2;
  return file ? strcmp(path, "/f") == 0 : *path == 0;
}

static int hang_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  (void)fi;
  memset(st, 0, sizeof *st);
  if (!strcmp(path, "/") || !strcmp(path, "/slow") || !strcmp(path, "/ok") ||
      !strcmp(path, "/big") || is_drip(path, 0)) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  if (!strcmp(path, "/ok/file.txt")) {
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = sizeof OK_TEXT - 1;
    return 0;
  }
  if (!strcmp(path, "/big/data.bin")) {
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = BIG_SIZE;
    st->st_mtime = 1700000000; /* 2023-11-14, older than anything a test writes */
    return 0;
  }
  if (!strcmp(path, "/slow/late.txt") || !strcmp(path, "/stuck") || is_drip(path, 1)) {
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = 1;
    return 0;
  }
  return -ENOENT;
}

static int hang_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                        struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
  (void)offset;
  (void)fi;
  (void)flags;
  if (!strcmp(path, "/")) {
    fill(buf, "slow", NULL, 0, 0);
    fill(buf, "ok", NULL, 0, 0);
    fill(buf, "drip", NULL, 0, 0);
    fill(buf, "stuck", NULL, 0, 0);
    fill(buf, "big", NULL, 0, 0);
  } else if (!strcmp(path, "/big")) {
    fill(buf, "data.bin", NULL, 0, 0);
  } else if (!strcmp(path, "/ok")) {
    fill(buf, "file.txt", NULL, 0, 0);
  } else if (!strcmp(path, "/slow")) {
    while (access(release_file, F_OK) != 0) usleep(50 * 1000);
    fill(buf, "late.txt", NULL, 0, 0);
  } else if (is_drip(path, 0)) {
    usleep(300 * 1000);
    fill(buf, "d", NULL, 0, 0);
    fill(buf, "f", NULL, 0, 0);
  } else {
    return -ENOENT;
  }
  fill(buf, ".", NULL, 0, 0);
  fill(buf, "..", NULL, 0, 0);
  return 0;
}

static int hang_read(const char* path, char* buf, size_t size, off_t offset,
                     struct fuse_file_info* fi) {
  (void)fi;
  if (!strcmp(path, "/stuck")) {
    while (access(release_file, F_OK) != 0) usleep(50 * 1000);
    return 0;
  }
  if (!strcmp(path, "/big/data.bin")) {
    usleep(BIG_READ_WAIT_US);
    if (offset >= BIG_SIZE) return 0;
    if ((off_t)size > BIG_SIZE - offset) size = (size_t)(BIG_SIZE - offset);
    for (size_t i = 0; i < size; ++i) {
      const unsigned long long at = (unsigned long long)offset + i;
      buf[i] = (char)((at * 7 + at / 4093) & 0xFF);
    }
    return (int)size;
  }
  if (strcmp(path, "/ok/file.txt") != 0) return -EIO;
  size_t len = sizeof OK_TEXT - 1;
  if ((size_t)offset >= len) return 0;
  if (size > len - (size_t)offset) size = len - (size_t)offset;
  memcpy(buf, OK_TEXT + offset, size);
  return (int)size;
}

static const struct fuse_operations ops = {
    .getattr = hang_getattr,
    .read = hang_read,
    .readdir = hang_readdir,
};

int main(int argc, char* argv[]) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s RELEASE_FILE MOUNT_POINT [fuse options]\n", argv[0]);
    return 2;
  }
  release_file = argv[1];
  argv[1] = argv[0];
  return fuse_main(argc - 1, argv + 1, &ops, NULL);
}
