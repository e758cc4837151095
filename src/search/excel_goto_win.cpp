// Excel driven through its automation interface (late-bound IDispatch calls,
// as any script would), on a thread of its own per request.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/app_context.h"
#include "common/automation_win.h"
#include "common/file_io.h"
#include "common/text.h"
#include "common/wide_text.h"
#include "files/shell_open.h"
#include "search/grep_open.h"

namespace zelmo {

namespace {

using namespace automation;

// Windows compares paths lower-cased with "\" as the separator.
std::string path_key(const std::string& path) { return to_lower(replace_all(path, "/", "\\")); }

// Prefers an Excel that is already running, where the workbook may be open, and starts one only
// when none can be reached. Throws ComFailure when Excel is not registered or cannot be started.
Dispatch excel_application() {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"Excel.Application", &clsid);
  if (FAILED(hr)) throw ComFailure{"Excel.Application: " + hresult_text(hr)};
  IUnknown* running = nullptr;
  if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running) {
    IDispatch* app = nullptr;
    hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&app));
    // Released whether or not the query succeeded; on success `app` holds a reference of its own.
    running->Release();
    if (SUCCEEDED(hr) && app) return Dispatch(app);
  }
  IDispatch* app = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&app));
  if (FAILED(hr) || !app) throw ComFailure{"Excel.Application: " + hresult_text(hr)};
  return Dispatch(app);
}

// Works from the outside in: application, workbook, sheet, cell. Any failed step but the last
// throws, and the caller then opens the file another way.
void drive_excel(const std::string& path, const std::string& sheet, const std::string& cell) {
  Dispatch app = excel_application();
  VARIANT visible;
  VariantInit(&visible);
  visible.vt = VT_BOOL;
  visible.boolVal = VARIANT_TRUE;
  // An Excel started through automation stays hidden until this is set.
  invoke(app.get(), L"Visible", DISPATCH_PROPERTYPUT, {visible}, nullptr);

  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path_from_utf8(path), ec);
  // Both sides of the comparison go through path_key, so C:/Data/A.xlsx matches an open
  // c:\data\a.xlsx. If no absolute path can be made, the given one is used.
  const std::string wanted = path_key(ec ? path : path_to_utf8(absolute));
  Dispatch books = get_object(app.get(), L"Workbooks");
  Dispatch book;
  const long count = long_property(books.get(), L"Count");
  // Automation collections count from 1, so the last index is `count` itself.
  for (long i = 1; i <= count; ++i) {
    Dispatch candidate = get_object(books.get(), L"Item", {int_arg(i)});
    if (path_key(text_property(candidate.get(), L"FullName")) == wanted) {
      book = std::move(candidate);  // the last one found wins
    }
  }
  // Opened only when no open workbook matched, so a workbook the user is working in is reused.
  if (!book) {
    TextArg file(ec ? path : path_to_utf8(absolute));
    book = get_object(books.get(), L"Open", {file.get()});
  }
  call(book.get(), L"Activate");
  // Without a sheet the cell is ignored too. The sheet must be activated first, because Excel
  // refuses to select a range on a sheet that is not active.
  if (!sheet.empty()) {
    TextArg name(sheet);
    Dispatch ws = get_object(book.get(), L"Worksheets", {name.get()});
    call(ws.get(), L"Activate");
    if (!cell.empty()) {
      TextArg address(cell);
      Dispatch range = get_object(ws.get(), L"Range", {address.get()});
      call(range.get(), L"Select");
    }
  }
  try {
    const long hwnd = long_property(app.get(), L"Hwnd");
    SetForegroundWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hwnd)));
  } catch (const ComFailure&) {
    // Excel shows the cell anyway; only the window stays behind.
  }
}

void open_instead(const AppContext& ctx, const std::string& path) {
  if (std::string error = shell_open(path); !error.empty()) ctx.log("[grep] " + error);
}

void excel_goto_thread(const std::string& path, const std::string& sheet, const std::string& cell) {
  const AppContext ctx = AppContext::for_executable();
  // COM must be set up on this thread before any Excel call. On failure the function returns
  // without CoUninitialize, which may only balance a successful call.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init)) {
    ctx.log("[grep] Excel を操作できません（既定のアプリで開きます）: CoInitializeEx " +
            hresult_text(init));
    open_instead(ctx, path);
    return;
  }
  try {
    // Kept in a function of its own so that its COM objects are released, on return or on a throw,
    // before CoUninitialize below. Both handlers fall through to that call.
    drive_excel(path, sheet, cell);
  } catch (const ComFailure& e) {
    ctx.log("[grep] Excel で " + sheet + "!" + cell +
            " を選べません（既定のアプリで開きます）: " + e.text);
    open_instead(ctx, path);
  } catch (const std::exception& e) {
    ctx.log("[grep] Excel で " + sheet + "!" + cell +
            " を選べません（既定のアプリで開きます）: " + e.what());
    open_instead(ctx, path);
  }
  CoUninitialize();
}

}  // namespace

void excel_goto(const std::string& path, const std::string& sheet, const std::string& cell) {
  // The strings are captured by value because the detached thread can outlive the caller's
  // arguments. An exception leaving the thread would end the program, hence the catch for
  // everything.
  std::thread([path, sheet, cell] {
    try {
      excel_goto_thread(path, sheet, cell);
    } catch (...) {
      // Nobody waits for this thread; the page has its answer already.
    }
  }).detach();
}

}  // namespace zelmo
