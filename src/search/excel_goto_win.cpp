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
#include "common/file_io.h"
#include "common/text.h"
#include "common/wide_text.h"
#include "files/shell_open.h"
#include "search/grep_open.h"

namespace zelmo {

namespace {

// A failed automation step, with the text for the log.
struct ComFailure {
  std::string text;
};

std::string hresult_text(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string("HRESULT ") + code;
}

// Owns one reference to a dispatch interface.
class Dispatch {
 public:
  Dispatch() = default;
  explicit Dispatch(IDispatch* p) : p_(p) {}
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;
  Dispatch(Dispatch&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Dispatch& operator=(Dispatch&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~Dispatch() { reset(); }
  IDispatch* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  IDispatch* p_ = nullptr;
};

// Owns one VARIANT.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &v_; }
  const VARIANT& value() const { return v_; }

 private:
  VARIANT v_;
};

// Calls a member by name. `args` in the order written in a script (they are
// passed reversed, as IDispatch wants them); the caller keeps them alive.
void invoke(IDispatch* target, const wchar_t* name, WORD flags, std::vector<VARIANT> args,
            VARIANT* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr))
    throw ComFailure{from_utf16(std::u16string(name, name + wcslen(name))) + ": " +
                     hresult_text(hr)};
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{};
  params.cArgs = static_cast<UINT>(reversed.size());
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  DISPID named = DISPID_PROPERTYPUT;
  if (flags & DISPATCH_PROPERTYPUT) {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &named;
  }
  EXCEPINFO info{};
  UINT arg_error = 0;
  hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &arg_error);
  std::string description;
  if (info.bstrDescription) {
    description = from_utf16(std::u16string(
        info.bstrDescription, info.bstrDescription + SysStringLen(info.bstrDescription)));
  }
  if (info.bstrSource) SysFreeString(info.bstrSource);
  if (info.bstrDescription) SysFreeString(info.bstrDescription);
  if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
  if (FAILED(hr)) {
    std::string what = from_utf16(std::u16string(name, name + wcslen(name))) + ": ";
    throw ComFailure{what + (description.empty() ? hresult_text(hr) : description)};
  }
}

Dispatch get_object(IDispatch* target, const wchar_t* name, std::vector<VARIANT> args = {}) {
  Variant result;
  invoke(target, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args), result.get());
  if (result.value().vt != VT_DISPATCH || !result.value().pdispVal) {
    throw ComFailure{from_utf16(std::u16string(name, name + wcslen(name))) + ": no object"};
  }
  IDispatch* p = result.value().pdispVal;
  p->AddRef();
  return Dispatch(p);
}

void call(IDispatch* target, const wchar_t* name) {
  Variant result;
  invoke(target, name, DISPATCH_METHOD, {}, result.get());
}

// A text argument; owns its BSTR.
class TextArg {
 public:
  explicit TextArg(const std::string& text) {
    VariantInit(&v_);
    const std::wstring w = to_wide(text);
    v_.vt = VT_BSTR;
    v_.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    if (!v_.bstrVal) throw ComFailure{"SysAllocString: out of memory"};
  }
  ~TextArg() { VariantClear(&v_); }
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  const VARIANT& get() const { return v_; }

 private:
  VARIANT v_;
};

VARIANT int_arg(long value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// Windows compares paths lower-cased with "\" as the separator.
std::string path_key(const std::string& path) { return to_lower(replace_all(path, "/", "\\")); }

std::string text_property(IDispatch* target, const wchar_t* name) {
  Variant result;
  invoke(target, name, DISPATCH_PROPERTYGET, {}, result.get());
  if (result.value().vt != VT_BSTR || !result.value().bstrVal) return "";
  const BSTR b = result.value().bstrVal;
  return from_utf16(std::u16string(b, b + SysStringLen(b)));
}

long long_property(IDispatch* target, const wchar_t* name) {
  Variant result;
  invoke(target, name, DISPATCH_PROPERTYGET, {}, result.get());
  Variant as_long;
  if (FAILED(VariantChangeType(as_long.get(), result.get(), 0, VT_I4))) {
    throw ComFailure{from_utf16(std::u16string(name, name + wcslen(name))) + ": not a number"};
  }
  return as_long.value().lVal;
}

Dispatch excel_application() {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"Excel.Application", &clsid);
  if (FAILED(hr)) throw ComFailure{"Excel.Application: " + hresult_text(hr)};
  IUnknown* running = nullptr;
  if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running) {
    IDispatch* app = nullptr;
    hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&app));
    running->Release();
    if (SUCCEEDED(hr) && app) return Dispatch(app);
  }
  IDispatch* app = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&app));
  if (FAILED(hr) || !app) throw ComFailure{"Excel.Application: " + hresult_text(hr)};
  return Dispatch(app);
}

void drive_excel(const std::string& path, const std::string& sheet, const std::string& cell) {
  Dispatch app = excel_application();
  VARIANT visible;
  VariantInit(&visible);
  visible.vt = VT_BOOL;
  visible.boolVal = VARIANT_TRUE;
  invoke(app.get(), L"Visible", DISPATCH_PROPERTYPUT, {visible}, nullptr);

  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path_from_utf8(path), ec);
  const std::string wanted = path_key(ec ? path : path_to_utf8(absolute));
  Dispatch books = get_object(app.get(), L"Workbooks");
  Dispatch book;
  const long count = long_property(books.get(), L"Count");
  for (long i = 1; i <= count; ++i) {
    Dispatch candidate = get_object(books.get(), L"Item", {int_arg(i)});
    if (path_key(text_property(candidate.get(), L"FullName")) == wanted) {
      book = std::move(candidate);  // the last one found wins
    }
  }
  if (!book) {
    TextArg file(ec ? path : path_to_utf8(absolute));
    book = get_object(books.get(), L"Open", {file.get()});
  }
  call(book.get(), L"Activate");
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
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init)) {
    ctx.log("[grep] Excel を操作できません（既定のアプリで開きます）: CoInitializeEx " +
            hresult_text(init));
    open_instead(ctx, path);
    return;
  }
  try {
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
  std::thread([path, sheet, cell] {
    try {
      excel_goto_thread(path, sheet, cell);
    } catch (...) {
      // Nobody waits for this thread; the page has its answer already.
    }
  }).detach();
}

}  // namespace zelmo
