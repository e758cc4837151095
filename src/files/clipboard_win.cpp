// Files on the Windows clipboard in Explorer's own format: a file-drop list
// (CF_HDROP) and "Preferred DropEffect". Data handed to SetClipboardData
// belongs to the system afterwards, so it stays after the program ends.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

#include "common/text.h"
#include "common/windows_error.h"
#include "files/clipboard.h"

namespace zelmo {
namespace {

constexpr int OPEN_ATTEMPTS = 10;
constexpr DWORD OPEN_PAUSE_MS = 20;

UINT drop_effect_format() { return RegisterClipboardFormatW(L"Preferred DropEffect"); }

[[noreturn]] void fail_last(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + windows_error_text(GetLastError()));
}

// A message-only window of our own as the clipboard's owner: opened with no
// window, EmptyClipboard leaves no owner and SetClipboardData may fail.
// Made on the window's thread on first use and kept for the process.
HWND owner_window() {
  static HWND hwnd = CreateWindowExW(0, L"STATIC", L"zelmo-clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
  return hwnd;
}

// Holds the clipboard open for one piece of work. Another program may hold
// it for a moment (clipboard viewers do), so opening is tried a few times.
class OpenClipboardScope {
 public:
  OpenClipboardScope() {
    for (int i = 0; i < OPEN_ATTEMPTS; ++i) {
      if (OpenClipboard(owner_window())) return;
      Sleep(OPEN_PAUSE_MS);
    }
    fail_last("クリップボードを開けません");
  }
  ~OpenClipboardScope() { CloseClipboard(); }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
};

// Global memory holding `bytes`, or a failure.
HGLOBAL global_copy(const void* bytes, size_t size) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!mem) fail_last("メモリを確保できません");
  void* p = GlobalLock(mem);
  if (!p) {
    GlobalFree(mem);
    fail_last("メモリを確保できません");
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(mem);
  return mem;
}

// DROPFILES with wide paths, each closed by a NUL and the list by one more.
std::string drop_files_bytes(const std::vector<std::string>& paths) {
  const std::u16string list = nul_separated_utf16(paths);
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(char16_t));
  return bytes;
}

void put(UINT format, const std::string& bytes) {
  HGLOBAL mem = global_copy(bytes.data(), bytes.size());
  if (!SetClipboardData(format, mem)) {
    const DWORD code = GetLastError();
    GlobalFree(mem);  // still ours when the clipboard did not take it
    throw std::runtime_error("クリップボードに載せられません: " + windows_error_text(code));
  }
}

}  // namespace

void clipboard_put_files(const std::vector<std::string>& paths, std::string_view mode) {
  const std::array<std::uint8_t, 4> effect = drop_effect_bytes(mode);
  OpenClipboardScope open;
  if (!EmptyClipboard()) fail_last("クリップボードを空にできません");
  put(CF_HDROP, drop_files_bytes(paths));
  put(drop_effect_format(), std::string(effect.begin(), effect.end()));
}

ClipFiles clipboard_get_files() {
  ClipFiles out;
  OpenClipboardScope open;
  HANDLE data = GetClipboardData(CF_HDROP);
  if (!data) return out;  // no file-drop list
  HDROP drop = static_cast<HDROP>(data);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const UINT got = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(got);
    out.paths.push_back(from_utf16(std::u16string(path.begin(), path.end())));
  }

  // A drop effect that cannot be read leaves the paste a copy.
  std::optional<std::uint8_t> first;
  if (HANDLE effect = GetClipboardData(drop_effect_format())) {
    if (GlobalSize(effect) >= 1) {
      if (const void* p = GlobalLock(effect)) {
        first = *static_cast<const std::uint8_t*>(p);
        GlobalUnlock(effect);
      }
    }
  }
  out.mode = mode_from_drop_effect(first);
  return out;
}

void clipboard_clear() {
  OpenClipboardScope open;
  if (!EmptyClipboard()) fail_last("クリップボードを空にできません");
}

void clipboard_keep_at_exit() noexcept {
  // The system already holds our data; nothing is lost when we exit.
}

}  // namespace zelmo
