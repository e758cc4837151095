// GIO's trash errors in the user's words: the ways a place can lack a Trash,
// missing rights and missing items get Japanese reasons, anything else keeps
// the system's text.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "files/recycle_bin.h"

namespace zelmo {
namespace {

TEST(RecycleBinLinux, GioErrorsBecomeReasonsTheUserCanActOn) {
  struct Case {
    int code;
    const char* system_text;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {G_IO_ERROR_NOT_SUPPORTED, "Trashing on system internal mounts is not supported",
       "この場所にはごみ箱がありません"},
      {G_IO_ERROR_NOT_SUPPORTED, "Unable to find or create trash directory for /mnt/nas/a.txt",
       "この場所にはごみ箱がありません"},
      {G_IO_ERROR_PERMISSION_DENIED, "Error trashing file /srv/a.txt: Permission denied",
       "アクセスが拒否されました"},
      {G_IO_ERROR_NOT_FOUND, "Error trashing file /srv/gone.txt: No such file or directory",
       "項目が見つかりません"},
      {G_IO_ERROR_NO_SPACE, "No space left on device", "ディスクがいっぱいです"},
      {G_IO_ERROR_NOT_DIRECTORY, "Unable to create trashing info file: Not a directory",
       "フォルダではありません"},
      {G_IO_ERROR_READ_ONLY, "Error trashing file /media/cd/a.txt: Read-only file system",
       "読み取り専用です"},
      // A code outside the table keeps GIO's own text.
      {G_IO_ERROR_FAILED, "Unable to trash file /srv/a.txt: Input/output error",
       "Unable to trash file /srv/a.txt: Input/output error"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gio_trash_reason(c.code, c.system_text), c.reason) << c.system_text;
}

TEST(RecycleBinLinux, TheNoTrashAnswerIsWhatAPlaceWithoutTrashProduces) {
  // The page recognises the whole text; the mapping and the constant must agree.
  EXPECT_EQ(trash_failure_message(gio_trash_reason(G_IO_ERROR_NOT_SUPPORTED, "x")),
            NO_TRASH_MESSAGE);
  EXPECT_STREQ(NO_TRASH_MESSAGE, "ごみ箱へ送れませんでした（この場所にはごみ箱がありません）");
}

}  // namespace
}  // namespace zelmo
