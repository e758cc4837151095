// The two tables behind error_text.h. The Win32 codes are written as numbers
// so that the table builds, and is tested, without the Windows headers.
#include "common/error_text.h"

#include <cstring>

namespace zelmo {

// Returns string literals, so the pointer stays valid for the whole run and needs no freeing. Null
// is the signal for errno_text to fall back, and 0 (no error) gives null too.
const char* errno_japanese(int err) {
  // The enumerators of std::errc equal the platform's own errno values, so the cases hold wherever
  // the numbers differ. Its underlying type is int, which makes the cast valid for any err; values
  // not listed reach default.
  switch (static_cast<std::errc>(err)) {
    case std::errc::no_such_file_or_directory:
    case std::errc::no_such_device:
    case std::errc::no_such_device_or_address:
      return "見つかりません";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
      return "アクセスが拒否されました";
    case std::errc::not_a_directory:
      return "フォルダではありません";
    case std::errc::is_a_directory:
      return "フォルダです";
    case std::errc::no_space_on_device:
      return "ディスクがいっぱいです";
    case std::errc::read_only_file_system:
      return "読み取り専用です";
    case std::errc::filename_too_long:
      return "名前が長すぎます";
    case std::errc::device_or_resource_busy:
    case std::errc::text_file_busy:
      return "使用中です";
    case std::errc::io_error:
      return "入出力エラー";
    case std::errc::file_exists:
      return "既にあります";
    case std::errc::directory_not_empty:
      return "フォルダが空ではありません";
    case std::errc::cross_device_link:
      return "別のドライブへは移せません";
    case std::errc::timed_out:
      return "時間切れ";
    case std::errc::not_enough_memory:
      return "メモリが足りません";
    case std::errc::file_too_large:
      return "ファイルが大きすぎます";
    case std::errc::too_many_symbolic_link_levels:
      return "リンクをたどりきれません（輪になっています）";
    case std::errc::too_many_files_open:
    case std::errc::too_many_files_open_in_system:
      return "開いているファイルが多すぎます";
    // On Linux ENOTSUP and EOPNOTSUPP are one number, so a further case for
    // std::errc::not_supported would be a duplicate and not compile there.
    case std::errc::operation_not_supported:
      return "この場所ではできない操作です";
    case std::errc::invalid_argument:
      return "指定が正しくありません";
    default:
      return nullptr;
  }
}

// These numbers overlap with errno values but mean other things, so a caller must know which kind
// of code it holds. On Linux 17 is EEXIST, while here it is a move between drives; 5 is EIO there
// and access denied here. Null means the code is not listed, and 0 is among those.
const char* win32_japanese(unsigned long code) {
  switch (code) {
    case 2:  // ERROR_FILE_NOT_FOUND
      return "ファイルが見つかりません";
    case 3:  // ERROR_PATH_NOT_FOUND
      return "パスが見つかりません";
    case 5:  // ERROR_ACCESS_DENIED
      return "アクセスが拒否されました";
    case 8:   // ERROR_NOT_ENOUGH_MEMORY
    case 14:  // ERROR_OUTOFMEMORY
      return "メモリが足りません";
    case 15:  // ERROR_INVALID_DRIVE
      return "ドライブが見つかりません";
    case 16:  // ERROR_CURRENT_DIRECTORY
      return "使用中のフォルダは削除できません";
    case 17:  // ERROR_NOT_SAME_DEVICE
      return "別のドライブへは移動できません";
    case 19:  // ERROR_WRITE_PROTECT
      return "ディスクが書き込み禁止になっています";
    case 21:  // ERROR_NOT_READY
      return "デバイスの準備ができていません";
    case 23:    // ERROR_CRC
    case 1117:  // ERROR_IO_DEVICE
      return "入出力エラー";
    case 32:  // ERROR_SHARING_VIOLATION
      return "ほかのプログラムが使用中のため、アクセスできません";
    case 33:  // ERROR_LOCK_VIOLATION
      return "ほかのプログラムがファイルの一部をロックしているため、アクセスできません";
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
      return "ディスクの空き領域が足りません";
    case 53:  // ERROR_BAD_NETPATH
      return "ネットワーク パスが見つかりません";
    case 67:  // ERROR_BAD_NET_NAME
      return "ネットワーク名が見つかりません";
    case 64:  // ERROR_NETNAME_DELETED
    case 59:  // ERROR_UNEXP_NET_ERR
      return "ネットワーク上の場所に接続できなくなりました";
    case 80:   // ERROR_FILE_EXISTS
    case 183:  // ERROR_ALREADY_EXISTS
      return "同じ名前の項目がすでにあります";
    case 123:  // ERROR_INVALID_NAME
      return "ファイル名、フォルダ名の付け方が正しくありません";
    case 145:  // ERROR_DIR_NOT_EMPTY
      return "フォルダが空ではありません";
    case 170:  // ERROR_BUSY
      return "使用中です";
    case 206:  // ERROR_FILENAME_EXCED_RANGE
      return "パスが長すぎます";
    case 267:  // ERROR_DIRECTORY
      return "フォルダ名が正しくありません";
    case 336:  // ERROR_DIRECTORY_NOT_SUPPORTED
      return "フォルダです";
    case 121:   // ERROR_SEM_TIMEOUT
    case 1460:  // ERROR_TIMEOUT
      return "時間切れ";
    case 1920:  // ERROR_CANT_ACCESS_FILE
      return "ファイルにアクセスできません";
    default:
      return nullptr;
  }
}

// Never returns null: a listed number gives the table's words, any other the text of strerror. On
// Linux EPIPE (32) is not in the table, so it takes the second way. Either text is copied into the
// returned string, so a later strerror call cannot change it.
std::string errno_text(int err) {
  if (const char* own = errno_japanese(err)) return own;
  return std::strerror(err);
}

}  // namespace zelmo
