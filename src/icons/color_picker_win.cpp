// The picker and the colour dialog with plain Win32 windows, made, run and
// destroyed on the calling bridge thread with a message loop of its own, so
// no other thread ever touches them. The screen is read with GDI: a copy of
// the screen leaves layered windows out, so the nearly invisible cover does
// not tint what is read.
#include <windows.h>
// windows.h first: commdlg.h relies on its types.
#include <commdlg.h>

#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/wide_text.h"
#include "common/windows_error.h"
#include "icons/color_picker.h"

namespace zelmo {
namespace {

constexpr wchar_t COVER_CLASS[] = L"ZelmoColorPickerCover";
constexpr wchar_t MAGNIFIER_CLASS[] = L"ZelmoColorPickerMagnifier";
constexpr wchar_t OWNER_CLASS[] = L"ZelmoColorPickerOwner";
constexpr int CELL_COUNT = MAGNIFIER_CELLS * MAGNIFIER_CELLS;
// The same id sets the timer, kills it and is matched in WM_TIMER, so the three uses must stay in
// step.
constexpr UINT_PTR REFRESH_TIMER = 1;
// Opacity 0.01: the least that still lets the cover receive the mouse.
constexpr BYTE COVER_ALPHA = 3;
constexpr int LABEL_MARGIN = 4;
const Rgb WHITE{0xFF, 0xFF, 0xFF};

using Cells = std::array<Rgb, CELL_COUNT>;

// Callers clear the thread's last error first: some failures (no desktop to
// make windows on) leave it unset, and a stale code would name another fault.
std::runtime_error last_error(const char* what) {
  return std::runtime_error(std::string(what) + ": " + windows_error_text(GetLastError()));
}

// With a monitor left of or above the main one, left or top is negative, and the magnifier and the
// cover are placed in these same coordinates.
ScreenRect virtual_screen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The 11 × 11 screen pixels centred on (x, y); nothing when GDI fails.
std::optional<Cells> read_cells(int x, int y) {
  HDC screen = GetDC(nullptr);
  if (!screen) return std::nullopt;
  std::optional<Cells> cells;
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap =
      memory ? CreateCompatibleBitmap(screen, MAGNIFIER_CELLS, MAGNIFIER_CELLS) : nullptr;
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The copy starts five pixels left of and above (x, y), so the pixel under the cursor lands in
    // row 5, column 5, which is the cell centre() returns.
    const BOOL copied = old && BitBlt(memory, 0, 0, MAGNIFIER_CELLS, MAGNIFIER_CELLS, screen,
                                      x - MAGNIFIER_CENTRE, y - MAGNIFIER_CENTRE, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // before its pixels are read.
    if (old) SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = MAGNIFIER_CELLS;
    info.bmiHeader.biHeight = -MAGNIFIER_CELLS;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding: 121 cells take 484 bytes, and cell i starts at
    // byte i * 4.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(CELL_COUNT) * 4);
    // GetDIBits returns the number of rows it copied; fewer than 11 counts as a failed read, so a
    // partly filled grid is not handed on.
    if (copied && GetDIBits(memory, bitmap, 0, MAGNIFIER_CELLS, bytes.data(), &info,
                            DIB_RGB_COLORS) == MAGNIFIER_CELLS) {
      cells.emplace();
      // The bytes of a pixel come as blue, green, red and one unused, hence the offsets 2, 1, 0.
      for (std::size_t i = 0; i < cells->size(); ++i)
        (*cells)[i] = Rgb{bytes[i * 4 + 2], bytes[i * 4 + 1], bytes[i * 4]};
    }
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return cells;
}

// May be called again for the same name: a class left registered by an earlier pick or dialog is
// accepted and used as it stands. Other failures throw.
void register_class(const wchar_t* name, WNDPROC proc, HCURSOR cursor, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw last_error("RegisterClassExW");
}

// Windows that end in destruction however the call leaves.
struct WindowGuard {
  HWND hwnd = nullptr;
  ~WindowGuard() {
    if (hwnd) DestroyWindow(hwnd);
  }
};

// One picking session. run() makes the windows and pumps their messages; the window procedures
// reach the session through the pointer stored in each window, call refresh() on the timer and
// finish() on a click or Escape. As the windows keep that pointer, the object must stay at its
// address while they exist.
class Picker {
 public:
  std::string run() {
    register_class(OWNER_CLASS, DefWindowProcW, nullptr, nullptr);
    register_class(COVER_CLASS, cover_proc, LoadCursorW(nullptr, IDC_CROSS),
                   static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    register_class(MAGNIFIER_CLASS, magnifier_proc, LoadCursorW(nullptr, IDC_ARROW), nullptr);
    HINSTANCE instance = GetModuleHandleW(nullptr);

    screen_ = virtual_screen();
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    // A negative height asks for the height of the characters rather than of the line: 10 points
    // at 96 dpi give MulDiv(10, 96, 72) = 13 pixels, passed as -13.
    font_ = CreateFontW(-MulDiv(10, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        FIXED_PITCH | FF_MODERN, L"Consolas");
    // Needs font_ made first, since the text is measured with it. The window sizes below build on
    // this height: a text height of 16 gives a label of 18 and a window of 112 × 130, with a
    // one-pixel frame on every side.
    label_height_ = text_height() + 2;
    width_ = MAGNIFIER_CANVAS + 2;
    height_ = MAGNIFIER_CANVAS + label_height_ + 2;

    SetLastError(0);
    // Stays hidden and serves as the owner of the cover and the magnifier.
    owner_.hwnd = CreateWindowExW(0, OWNER_CLASS, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, nullptr);
    if (!owner_.hwnd) throw last_error("CreateWindowExW");
    SetLastError(0);
    cover_.hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, COVER_CLASS,
                                  L"", WS_POPUP, screen_.left, screen_.top, screen_.width,
                                  screen_.height, owner_.hwnd, nullptr, instance, this);
    if (!cover_.hwnd) throw last_error("CreateWindowExW");
    // A layered window does not appear until its attributes are set, so this comes before
    // ShowWindow.
    if (!SetLayeredWindowAttributes(cover_.hwnd, 0, COVER_ALPHA, LWA_ALPHA))
      throw last_error("SetLayeredWindowAttributes");
    SetLastError(0);
    magnifier_.hwnd =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MAGNIFIER_CLASS, L"",
                        WS_POPUP, 0, 0, width_, height_, owner_.hwnd, nullptr, instance, this);
    if (!magnifier_.hwnd) throw last_error("CreateWindowExW");

    ShowWindow(cover_.hwnd, SW_SHOW);
    // Escape arrives as WM_KEYDOWN at the window with the keyboard focus, so the cover has to hold
    // it; the magnifier is shown and moved without activation to leave it there.
    SetForegroundWindow(cover_.hwnd);
    SetFocus(cover_.hwnd);
    // The first refresh runs while the magnifier is still hidden, so it appears in its place with
    // its cells filled. If the cursor cannot be found, the loop below is skipped and the answer is
    // "".
    if (!refresh()) finish(false);
    if (!done_) {
      ShowWindow(magnifier_.hwnd, SW_SHOWNOACTIVATE);
      SetTimer(cover_.hwnd, REFRESH_TIMER, PICKER_REFRESH_MS, nullptr);
    }

    MSG msg;
    // finish() sets done_ from inside DispatchMessageW, so the loop ends right after the message
    // that settled the answer.
    while (!done_) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        // A quit message belongs to the thread's owner: hand it back.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (got < 0) throw last_error("GetMessageW");
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return answer_;
  }

  ~Picker() {
    if (font_) DeleteObject(font_);
  }

 private:
  int text_height() const {
    HDC dc = GetDC(nullptr);
    if (!dc) return 16;
    // Measures with a stock fixed-width font when CreateFontW gave none; 16 pixels stand in when
    // nothing can be measured.
    HGDIOBJ old =
        SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRICW metrics{};
    const int height = GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 16;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return height;
  }

  // False when the cursor cannot be found, which ends the picker at its start.
  bool refresh() {
    POINT at;
    if (!GetCursorPos(&at)) return false;
    // A failed read keeps the previous cells and colour on show; the magnifier still follows the
    // cursor.
    if (const std::optional<Cells> cells = read_cells(at.x, at.y)) {
      cells_ = *cells;
      last_ = color_hex(centre());
      // No erase is asked for, because paint() covers the whole window itself and erasing first
      // would flicker.
      InvalidateRect(magnifier_.hwnd, nullptr, FALSE);
    }
    // With a 112 × 130 magnifier on a 1920 × 1080 screen, a cursor at (1910, 400) would put the
    // right edge at 2042, so it flips to x = 1910 - 20 - 112 = 1778 while y stays 420.
    const ScreenPoint place = magnifier_position(at.x, at.y, width_, height_, screen_);
    SetWindowPos(magnifier_.hwnd, HWND_TOPMOST, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
  }

  const Rgb& centre() const {
    return cells_[static_cast<std::size_t>(MAGNIFIER_CENTRE * MAGNIFIER_CELLS + MAGNIFIER_CENTRE)];
  }

  // Settles the answer once; a later call changes nothing. With `take` the screen is read afresh,
  // as the cursor may have moved since the last timer tick. If that fails the last colour shown is
  // used, and without one the answer stays "".
  void finish(bool take) {
    if (done_) return;
    done_ = true;
    KillTimer(cover_.hwnd, REFRESH_TIMER);
    if (take) {
      POINT at;
      std::optional<Cells> cells;
      if (GetCursorPos(&at)) cells = read_cells(at.x, at.y);
      if (cells) {
        cells_ = *cells;
        answer_ = color_hex(centre());
      } else if (last_) {
        answer_ = *last_;
      }
    }
  }

  void paint(HDC dc) const {
    RECT all{0, 0, width_, height_};
    HBRUSH frame = CreateSolidBrush(RGB(0x33, 0x33, 0x33));
    FillRect(dc, &all, frame);
    DeleteObject(frame);
    for (int row = 0; row < MAGNIFIER_CELLS; ++row) {
      for (int col = 0; col < MAGNIFIER_CELLS; ++col) {
        const Rgb& c = cells_[static_cast<std::size_t>(row * MAGNIFIER_CELLS + col)];
        // The offset of 1 leaves the frame visible. A RECT excludes its right and bottom edge, so
        // the centre cell, from 51 to 61, fills pixels 51 to 60.
        RECT cell{1 + col * MAGNIFIER_ZOOM, 1 + row * MAGNIFIER_ZOOM,
                  1 + (col + 1) * MAGNIFIER_ZOOM, 1 + (row + 1) * MAGNIFIER_ZOOM};
        HBRUSH brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
      }
    }
    // Two 1-pixel squares around the centre cell, so it shows on any colour.
    const auto square = [dc](int from, int to, int stock) {
      // The extra 1 makes up for the excluded right and bottom edge: square(49, 61) gives a
      // rectangle from 50 to 63, whose line runs on pixels 50 and 62, outside the centre cell.
      RECT r{1 + from, 1 + from, 1 + to + 1, 1 + to + 1};
      FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(stock)));
    };
    square(49, 61, WHITE_BRUSH);
    square(48, 62, BLACK_BRUSH);
    RECT label{1, 1 + MAGNIFIER_CANVAS, width_ - 1, height_ - 1};
    FillRect(dc, &label, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // Until a read has succeeded the label says "#ffffff", matching the white cells the session
    // starts with.
    const std::wstring text = to_wide(last_ ? *last_ : color_hex(WHITE));
    label.left += LABEL_MARGIN;
    label.right -= LABEL_MARGIN;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
  }

  // WM_NCCREATE carries the pointer given to CreateWindowExW, which is stored for the messages
  // that follow. A message arriving earlier finds null, and the procedures then leave it to
  // DefWindowProcW.
  static Picker* self(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* p = static_cast<Picker*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
      return p;
    }
    return reinterpret_cast<Picker*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }

  static LRESULT CALLBACK cover_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Picker* p = self(hwnd, msg, lp);
    if (p) {
      switch (msg) {
        case WM_TIMER:
          if (wp == REFRESH_TIMER && !p->done_) p->refresh();
          return 0;
        // Taking the colour on release rather than on press keeps the cover in place for the whole
        // click, so the release does not land on the window underneath.
        case WM_LBUTTONUP:
          p->finish(true);
          return 0;
        case WM_RBUTTONDOWN:
          p->finish(false);
          return 0;
        case WM_KEYDOWN:
          if (wp == VK_ESCAPE) p->finish(false);
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  static LRESULT CALLBACK magnifier_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Picker* p = self(hwnd, msg, lp);
    if (p && msg == WM_PAINT) {
      PAINTSTRUCT ps;
      // BeginPaint also marks the window as painted; without it Windows would keep sending
      // WM_PAINT.
      if (HDC dc = BeginPaint(hwnd, &ps)) {
        p->paint(dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    // A click on the magnifier must not activate it, or the cover would lose the keyboard and with
    // it Escape.
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  // Destroyed in reverse order: the magnifier and the cover before their owner.
  WindowGuard owner_;
  WindowGuard cover_;
  WindowGuard magnifier_;
  // The members from here on are destroyed before the window guards above, yet the window
  // procedures still run while the windows are being destroyed. Handling for WM_DESTROY or the
  // like must therefore not touch them.
  ScreenRect screen_;
  HFONT font_ = nullptr;
  int width_ = 0, height_ = 0, label_height_ = 0;
  bool done_ = false;
  Cells cells_ = [] {
    Cells c;
    c.fill(WHITE);
    return c;
  }();
  // Empty until the first successful read.
  std::optional<std::string> last_;
  std::string answer_;
};

// The dialog's title: the colour dialog has no field for it, so its hook
// sets it once the dialog exists.
UINT_PTR CALLBACK dialog_hook(HWND dialog, UINT msg, WPARAM, LPARAM lp) {
  // For this message lp points to the CHOOSECOLORW given to ChooseColorW, whose lCustData holds
  // the caption. The string belongs to ask_color() and lives until the dialog has closed.
  if (msg == WM_INITDIALOG) {
    const auto* cc = reinterpret_cast<const CHOOSECOLORW*>(lp);
    SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(cc->lCustData));
  }
  // Zero lets the dialog go on handling the message itself.
  return 0;
}

}  // namespace

std::string pick_color(UiQueue*) {
  Picker picker;
  return picker.run();
}

std::string ask_color(std::string_view initial, std::string_view title, UiQueue*) {
  register_class(OWNER_CLASS, DefWindowProcW, nullptr, nullptr);
  WindowGuard owner;
  SetLastError(0);
  // An owned window stays above its owner, so a topmost owner keeps the dialog in front of other
  // programs. The guard destroys it on return and on a throw alike.
  owner.hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, OWNER_CLASS, L"", WS_POPUP, 0, 0,
                               0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!owner.hwnd) throw last_error("CreateWindowExW");
  const std::wstring caption = to_wide(title);
  // The dialog requires room for 16 custom colours. They are local, so colours the user adds are
  // gone at the next call.
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(0xFF, 0xFF, 0xFF);
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = owner.hwnd;
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_ENABLEHOOK;
  cc.lpfnHook = dialog_hook;
  cc.lCustData = reinterpret_cast<LPARAM>(caption.c_str());
  if (const std::optional<Rgb> start = initial_color(initial)) {
    // A COLORREF holds red in its lowest byte: "#1a2b3c" becomes 0x003c2b1a. The dialog heeds it
    // because of CC_RGBINIT; without that flag rgbResult is ignored at the start.
    cc.rgbResult = RGB(start->r, start->g, start->b);
    cc.Flags |= CC_RGBINIT;
  }
  if (ChooseColorW(&cc))
    return color_hex(GetRValue(cc.rgbResult), GetGValue(cc.rgbResult), GetBValue(cc.rgbResult));
  // ChooseColorW returns zero for a cancel and for a failure alike; the extended error is zero
  // after a cancel, which then falls through to "".
  if (const DWORD code = CommDlgExtendedError())
    throw std::runtime_error("ChooseColorW: " + std::to_string(code));
  return "";
}

}  // namespace zelmo
