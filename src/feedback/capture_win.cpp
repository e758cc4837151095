// Capture with the window and graphics interfaces: the window draws itself
// into a bitmap of ours (PrintWindow, which also sees a window that others
// cover), and when that gives nothing usable the screen's own pixels are
// copied. Runs on the caller's thread; every device context and bitmap is
// released on the thread that made it, on every path.
#include <windows.h>
#include <dwmapi.h>

#include <ctime>
#include <optional>
#include <string>

#include "feedback/capture.h"

namespace zelmo::feedback {
namespace {

constexpr UINT RENDER_FULL_CONTENT = 2;  // PW_RENDERFULLCONTENT, newer than mingw's headers
constexpr DWORD COPY_WITH_LAYERED = SRCCOPY | CAPTUREBLT;

struct Search {
  DWORD pid = 0;
  HWND best = nullptr;
  LONGLONG best_area = 0;
};

BOOL CALLBACK consider(HWND hwnd, LPARAM param) {
  Search& s = *reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s.pid || !IsWindowVisible(hwnd)) return TRUE;
  RECT r{};
  if (!GetWindowRect(hwnd, &r)) return TRUE;
  const LONGLONG area =
      static_cast<LONGLONG>(r.right - r.left) * static_cast<LONGLONG>(r.bottom - r.top);
  // On equal areas the first one enumerated stays.
  if (!s.best || area > s.best_area) {
    s.best = hwnd;
    s.best_area = area;
  }
  return TRUE;
}

// The program's largest visible top-level window, else the foreground
// window of whichever program, else none.
HWND _app_hwnd() {
  Search s;
  s.pid = GetCurrentProcessId();
  EnumWindows(consider, reinterpret_cast<LPARAM>(&s));
  if (s.best) return s.best;
  return GetForegroundWindow();
}

// The pixels of `bitmap` as BGRA rows from top to bottom; nothing when
// GetDIBits reads no line.
std::optional<std::string> _dib(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::string buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, '\0');
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), buffer.data(), &info, DIB_RGB_COLORS) ==
      0)
    return std::nullopt;
  return buffer;
}

struct Area {
  int left = 0, top = 0, width = 0, height = 0;
};

Area screen_area() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The visible frame without the invisible resize borders of Windows 10 and
// later; the window rectangle where the compositor cannot say.
Area window_area(HWND hwnd) {
  RECT r{};
  if (FAILED(DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) ||
      r.right - r.left <= 0) {
    r = RECT{};
    if (!GetWindowRect(hwnd, &r)) return {};
  }
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The screen's device context, a memory context and a bitmap for it, all
// released when it goes, whichever way the capture ends.
struct Canvas {
  HDC screen = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  bool selected = false;

  Canvas(int width, int height) {
    screen = GetDC(nullptr);
    if (!screen) return;
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
  }
  ~Canvas() {
    deselect();
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool select() {
    if (!memory || !bitmap) return false;
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    if (!previous || previous == HGDI_ERROR) return false;
    if (!selected) old = previous;
    selected = true;
    return true;
  }
  void deselect() {
    if (selected) SelectObject(memory, old);
    selected = false;
  }
};

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

}  // namespace

json capture(std::string_view mode, UiQueue*) {
  try {
    const HWND hwnd = mode == "screen" ? nullptr : _app_hwnd();
    const Area area = hwnd ? window_area(hwnd) : screen_area();
    if (area.width <= 0 || area.height <= 0) return capture_failure("撮る範囲が分かりませんでした");

    std::optional<std::string> pixels;
    {
      Canvas c(area.width, area.height);
      if (c.select()) {
        // GetDIBits wants the bitmap out of every device context, so it is
        // selected out before each read and back in for the screen copy.
        if (hwnd && PrintWindow(hwnd, c.memory, RENDER_FULL_CONTENT)) {
          c.deselect();
          pixels = _dib(c.memory, c.bitmap, area.width, area.height);
          if (pixels && _blank(*pixels, area.width, area.height)) pixels.reset();
          if (!pixels) c.select();
        }
        if (!pixels && c.selected) {
          const bool copied = BitBlt(c.memory, 0, 0, area.width, area.height, c.screen, area.left,
                                     area.top, COPY_WITH_LAYERED);
          c.deselect();
          if (copied) pixels = _dib(c.memory, c.bitmap, area.width, area.height);
        }
      }
    }  // the device contexts and the bitmap go before the encoding
    if (!pixels) return capture_failure("画面を取り込めませんでした");
    return capture_record({area.width, area.height, std::move(*pixels)}, local_now());
  } catch (const std::exception& e) {
    return capture_failure(std::string("画面を取り込めませんでした: ") + e.what());
  }
}

}  // namespace zelmo::feedback
