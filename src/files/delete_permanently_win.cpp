// Removal with the plain Win32 calls. A reparse point (symbolic link,
// junction, mounted folder) is removed as itself and never entered, so nothing
// outside the item is touched. The walk keeps its folders on a heap stack, so
// a deep tree does not use up the thread's stack.
#include <windows.h>

#include "common/text.h"
#include "common/wide_text.h"
#include "common/windows_error.h"
#include "files/delete_permanently.h"
#include "files/recycle_bin.h"

namespace zelmo {
namespace {

// Paths beyond MAX_PATH need the extended form.
std::wstring long_form(const std::string& path) {
  std::string p = path;
  if (p.size() >= MAX_PATH && !starts_with(p, "\\\\?\\"))
    p = starts_with(p, "\\\\") ? "\\\\?\\UNC\\" + p.substr(2) : "\\\\?\\" + p;
  return to_wide(p);
}

std::string reason_for(DWORD err) {
  Refusal kind = Refusal::other;
  if (err == ERROR_ACCESS_DENIED) kind = Refusal::access_denied;
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) kind = Refusal::not_found;
  return refusal_text(kind, windows_error_text(err));
}

std::string at(const std::wstring& rel, const std::string& reason) {
  if (rel.empty()) return reason;
  return from_utf16(std::u16string(rel.begin(), rel.end())) + ": " + reason;
}

struct Entry {
  std::wstring name;
  DWORD attrs;
};

struct Frame {
  std::wstring path;  // full, extended form
  std::wstring rel;   // inside the item, for the message
  std::vector<Entry> entries;
  std::size_t next = 0;
};

// Removes one entry that is not walked into: a file or a reparse point.
// A read-only file is made writable first: the user asked for it to go.
DWORD remove_leaf(const std::wstring& path, DWORD attrs) {
  if (attrs & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(path.c_str(), attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  const BOOL ok = (attrs & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str())
                                                     : DeleteFileW(path.c_str());
  return ok ? ERROR_SUCCESS : GetLastError();
}

// Reads a folder's entries in full before any goes; 0 or the error.
DWORD read_entries(Frame& frame) {
  WIN32_FIND_DATAW data;
  const std::wstring pattern = frame.path + L"\\*";
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err;
  }
  DWORD err = ERROR_SUCCESS;
  do {
    const std::wstring n = data.cFileName;
    if (n != L"." && n != L"..") frame.entries.push_back({n, data.dwFileAttributes});
  } while (FindNextFileW(h, &data));
  err = GetLastError();
  FindClose(h);
  return err == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : err;
}

}  // namespace

std::string remove_item_tree(const std::string& path) {
  const std::wstring top = long_form(path);
  const DWORD attrs = GetFileAttributesW(top.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return reason_for(GetLastError());
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY) || (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    const DWORD err = remove_leaf(top, attrs);
    return err == ERROR_SUCCESS ? "" : reason_for(err);
  }

  std::vector<Frame> stack;
  stack.push_back({top, L"", {}, 0});
  if (const DWORD err = read_entries(stack.back()); err != ERROR_SUCCESS) return reason_for(err);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.entries.size()) {
      const Entry e = f.entries[f.next++];
      const std::wstring full = f.path + L"\\" + e.name;
      const std::wstring rel = f.rel.empty() ? e.name : f.rel + L"\\" + e.name;
      if ((e.attrs & FILE_ATTRIBUTE_DIRECTORY) && !(e.attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        stack.push_back({full, rel, {}, 0});
        if (const DWORD err = read_entries(stack.back()); err != ERROR_SUCCESS)
          return at(rel, reason_for(err));
        continue;
      }
      const DWORD err = remove_leaf(full, e.attrs);
      if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return at(rel, reason_for(err));
      continue;
    }
    const Frame done = std::move(f);
    stack.pop_back();
    const DWORD done_attrs = GetFileAttributesW(done.path.c_str());
    if (done_attrs == INVALID_FILE_ATTRIBUTES) return at(done.rel, reason_for(GetLastError()));
    if (const DWORD err = remove_leaf(done.path, done_attrs); err != ERROR_SUCCESS)
      return at(done.rel, reason_for(err));
  }
  return "";
}

}  // namespace zelmo
