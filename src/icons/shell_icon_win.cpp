// Icons from the Windows shell: SHGetFileInfoW's large icon, its colour and
// mask bitmaps read as 32-bit top-down pixels through GDI, transparency
// rebuilt from the mask when the icon has no alpha, and the pixels handed to
// the PNG writer. Every handle is released on this thread, whatever the
// outcome. Callers hold the extraction lock.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "common/text.h"
#include "common/wide_text.h"
#include "icons/icon_pixels.h"
#include "icons/shell_icon.h"

namespace zelmo {

namespace {

// Everything taken after the icon exists, given back in every case.
struct IconHandles {
  HICON icon = nullptr;
  HDC screen = nullptr;
  HBITMAP color = nullptr;
  HBITMAP mask = nullptr;
  IconHandles() = default;
  IconHandles(const IconHandles&) = delete;
  IconHandles& operator=(const IconHandles&) = delete;
  ~IconHandles() {
    if (screen) ReleaseDC(nullptr, screen);
    if (color) DeleteObject(color);
    if (mask) DeleteObject(mask);
    if (icon) DestroyIcon(icon);
  }
};

// The bitmap as width × height 32-bit pixels, rows top-down; nothing when
// GDI cannot read it.
std::optional<std::string> read_bitmap(HDC screen, HBITMAP bitmap, long width, long height) {
  std::string pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, '\0');
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                DIB_RGB_COLORS) == 0)
    return std::nullopt;
  return pixels;
}

bool shows_link_overlay(const std::string& path) {
  const std::string lower = to_lower(path);
  return lower.ends_with(".lnk") || lower.ends_with(".url") || lower.ends_with(".pif");
}

}  // namespace

std::string extract_shell_icon(const std::string& path, std::optional<std::uint32_t> attributes,
                               int /*size: the shell's large icon already follows the screen*/) {
  // Shell extensions that draw icons expect an apartment-threaded caller.
  // Left initialised: this bridge thread may extract again, and the count
  // of initialisations balances when the thread ends.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  UINT flags = SHGFI_ICON | SHGFI_LARGEICON;
  DWORD file_attributes = 0;
  if (attributes) {
    flags |= SHGFI_USEFILEATTRIBUTES;
    file_attributes = *attributes;
  } else if (shows_link_overlay(path)) {
    flags |= SHGFI_LINKOVERLAY;
  }
  SHFILEINFOW info{};
  const std::wstring wide = to_wide(path);
  if (SHGetFileInfoW(wide.c_str(), file_attributes, &info, sizeof(info), flags) == 0 || !info.hIcon)
    return "";
  IconHandles h;
  h.icon = info.hIcon;
  ICONINFO parts{};
  if (!GetIconInfo(h.icon, &parts)) return "";
  h.color = parts.hbmColor;
  h.mask = parts.hbmMask;
  if (!h.color) return "";  // a monochrome icon
  BITMAP bitmap{};
  if (GetObjectW(h.color, sizeof(bitmap), &bitmap) == 0) return "";
  const long width = bitmap.bmWidth;
  const long height = bitmap.bmHeight < 0 ? -bitmap.bmHeight : bitmap.bmHeight;
  if (!icon_size_ok(width, height)) return "";
  h.screen = GetDC(nullptr);
  if (!h.screen) return "";
  std::optional<std::string> pixels = read_bitmap(h.screen, h.color, width, height);
  if (!pixels) return "";
  std::optional<std::string> mask;
  if (h.mask && !has_alpha(*pixels)) mask = read_bitmap(h.screen, h.mask, width, height);
  rebuild_alpha(*pixels, mask ? &*mask : nullptr);
  swap_red_blue(*pixels);
  return icon_answer(static_cast<std::size_t>(width), static_cast<std::size_t>(height), *pixels);
}

}  // namespace zelmo
