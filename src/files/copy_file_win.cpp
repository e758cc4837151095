// CopyFileExW into a hidden temporary name, flushed and measured, then
// MoveFileExW without replacing: the same guarantee as on Linux, with the
// system's own copy keeping times and attributes. Reparse points are copied as
// themselves through their reparse data. Every call takes the extended form
// of its paths, so a tree deeper than 260 characters copies like any other.
#include <windows.h>
#include <winioctl.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "common/windows_error.h"
#include "common/windows_handle.h"
#include "files/copy_file.h"
#include "files/long_path.h"
#include "files/op_progress.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

constexpr int NAME_TRIES = 16;

// What SetFileAttributesW sets; it takes FILE_ATTRIBUTE_NORMAL for none.
constexpr DWORD SETTABLE_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD settable(DWORD attrs) { return attrs ? attrs : FILE_ATTRIBUTE_NORMAL; }

[[noreturn]] void fail(DWORD err) { throw std::runtime_error(windows_error_text(err)); }

using Handle = WindowsHandle;

std::uint64_t size_of(HANDLE h) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) fail(GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::uint64_t size_of(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) fail(GetLastError());
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Flushes the finished copy to the disk and answers its size. Opening it for
// writing needs the read-only attribute off for a moment; no byte is written,
// so the copied time stays. `attrs` are the source's, which the system's copy
// gave it: read back from the copy they could hold more (Wine takes a name
// beginning with "." for hidden), which would then stay with it.
std::uint64_t flush_to_disk(const fs::path& path, DWORD source_attrs) {
  const DWORD attrs = source_attrs & SETTABLE_ATTRIBUTES;
  if ((attrs & FILE_ATTRIBUTE_READONLY) &&
      !SetFileAttributesW(path.c_str(), settable(attrs & ~FILE_ATTRIBUTE_READONLY)))
    fail(GetLastError());
  std::uint64_t size = 0;
  {
    Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h.h == INVALID_HANDLE_VALUE) fail(GetLastError());
    if (!FlushFileBuffers(h.h)) fail(GetLastError());
    size = size_of(h.h);
  }
  if ((attrs & FILE_ATTRIBUTE_READONLY) && !SetFileAttributesW(path.c_str(), attrs))
    fail(GetLastError());
  return size;
}

// The system's copy calls back after each chunk: the bytes go to the current
// operation, and a cancel stops the copy there (the partial file is ours to
// remove). `data` holds the bytes reported so far.
DWORD CALLBACK copy_progress(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER,
                             DWORD, DWORD, HANDLE, HANDLE, LPVOID data) {
  auto* reported = static_cast<std::uint64_t*>(data);
  const auto now = static_cast<std::uint64_t>(transferred.QuadPart);
  if (now > *reported) op_add_bytes(now - *reported);
  *reported = now;
  OpProgress* op = current_op();
  return op && op->cancelled() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

}  // namespace

// The copy under its temporary name, deleted again unless it took its real
// name. A read-only copy refuses deletion until the attribute goes.
struct FileCopy::Part {
  fs::path path;
  fs::path target;
  bool made = false;  // the file at `path` is ours
  bool placed = false;
  std::uint64_t source_size = 0;
  DWORD attributes = 0;  // the source's

  ~Part() {
    if (made && !placed) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  }
};

FileCopy::FileCopy(const fs::path& source, const fs::path& target)
    : part_(std::make_unique<Part>()) {
  op_check_cancel();
  const fs::path src = long_path(source);
  const DWORD attrs = GetFileAttributesW(src.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) fail(GetLastError());
  if (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
    throw std::runtime_error(UNCOPYABLE_MESSAGE);

  Part& part = *part_;
  part.target = long_path(target);
  std::uint64_t reported = 0;
  for (int i = 0;; ++i) {
    part.path = long_path(part_path(part.target));
    reported = 0;
    if (CopyFileExW(src.c_str(), part.path.c_str(), copy_progress, &reported, nullptr,
                    COPY_FILE_FAIL_IF_EXISTS))
      break;
    const DWORD err = GetLastError();
    if (err == ERROR_REQUEST_ABORTED) {
      part.made = true;
      throw OpCancelled();
    }
    // Another copy holds this temporary name: take a fresh one, and leave
    // that file alone.
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
      if (i < NAME_TRIES) continue;
      fail(err);
    }
    // What a failed copy may have left under our name goes.
    part.made = true;
    fail(err);
  }
  part.made = true;
  part.source_size = size_of(src);
  part.attributes = attrs;
  // A copy routine that never called back (some systems ignore it) still
  // counts the whole file, and a stop asked for meanwhile still holds: the
  // copy under its temporary name goes with `part_`.
  if (part.source_size > reported) op_add_bytes(part.source_size - reported);
  op_check_cancel();
}

FileCopy::~FileCopy() = default;

void FileCopy::flush() {
  Part& part = *part_;
  const std::uint64_t copied = flush_to_disk(part.path, part.attributes);
  if (copied != part.source_size)
    throw std::runtime_error(size_mismatch_text(copied, part.source_size));
}

void FileCopy::place() {
  Part& part = *part_;
  if (!MoveFileExW(part.path.c_str(), part.target.c_str(), MOVEFILE_WRITE_THROUGH))
    fail(GetLastError());
  part.placed = true;
}

// Moves with MOVEFILE_WRITE_THROUGH are on the disk when they return.
void sync_folder(const fs::path&) {}

void copy_link(const fs::path& source, const fs::path& link) {
  const fs::path src = long_path(source);
  const fs::path target = long_path(link);
  const DWORD attrs = GetFileAttributesW(src.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) fail(GetLastError());
  const bool folder = attrs & FILE_ATTRIBUTE_DIRECTORY;

  std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  {
    Handle in(CreateFileW(src.c_str(), FILE_READ_ATTRIBUTES | FILE_READ_EA,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                          nullptr));
    if (in.h == INVALID_HANDLE_VALUE) fail(GetLastError());
    if (!DeviceIoControl(in.h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &got, nullptr))
      fail(GetLastError());
  }

  // The new entry exists empty first (CREATE_NEW never replaces), then takes
  // the reparse data; on any failure it goes again.
  if (folder) {
    if (!CreateDirectoryW(target.c_str(), nullptr)) fail(GetLastError());
  } else {
    Handle made(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (made.h == INVALID_HANDLE_VALUE) fail(GetLastError());
  }
  DWORD err = ERROR_SUCCESS;
  {
    Handle out(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD none = 0;
    if (out.h == INVALID_HANDLE_VALUE)
      err = GetLastError();
    else if (!DeviceIoControl(out.h, FSCTL_SET_REPARSE_POINT, data.data(), got, nullptr, 0, &none,
                              nullptr))
      err = GetLastError();
  }
  if (err != ERROR_SUCCESS) {
    if (folder)
      RemoveDirectoryW(target.c_str());
    else
      DeleteFileW(target.c_str());
    fail(err);
  }
}

}  // namespace zelmo
