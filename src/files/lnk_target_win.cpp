// The shell's own reading of shortcuts: WScript.Shell's CreateShortcut and
// the TargetPath of the object it gives, through late-bound IDispatch calls
// as a script would make them. One automation object serves a whole batch.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

#include "common/text.h"
#include "common/wide_text.h"
#include "files/lnk_target.h"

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

std::string bstr_text(BSTR b) {
  if (!b) return "";
  return from_utf16(std::u16string(b, b + SysStringLen(b)));
}

// Enters a single-threaded apartment for the life of the object; a thread
// already in another apartment keeps it, and automation works there too.
class ComApartment {
 public:
  ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT hr_;
};

// Owns one reference to a dispatch interface.
class Dispatch {
 public:
  explicit Dispatch(IDispatch* p) : p_(p) {}
  ~Dispatch() {
    if (p_) p_->Release();
  }
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;
  IDispatch* get() const { return p_; }

 private:
  IDispatch* p_;
};

// Owns one VARIANT.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &v_; }

 private:
  VARIANT v_;
};

// Calls `name` on `target` with at most one argument.
void invoke(IDispatch* target, const wchar_t* name, WORD flags, VARIANT* arg, VARIANT* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  const std::string label = from_utf16(std::u16string(name, name + wcslen(name)));
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw ComFailure{label + ": " + hresult_text(hr)};
  DISPPARAMS params{};
  params.cArgs = arg ? 1 : 0;
  params.rgvarg = arg;
  EXCEPINFO info{};
  UINT arg_error = 0;
  hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &arg_error);
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  // An object that raised with no description still says why in its code.
  const HRESULT reason = hr == DISP_E_EXCEPTION && FAILED(info.scode) ? info.scode : hr;
  const std::string description = bstr_text(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (FAILED(hr))
    throw ComFailure{label + ": " + (description.empty() ? hresult_text(reason) : description)};
}

IDispatch* create_shell() {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"WScript.Shell", &clsid);
  if (FAILED(hr)) throw ComFailure{"WScript.Shell: " + hresult_text(hr)};
  IDispatch* shell = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&shell));
  if (FAILED(hr) || !shell) throw ComFailure{"WScript.Shell: " + hresult_text(hr)};
  return shell;
}

std::string read_target(IDispatch* shell, const std::string& path) {
  Variant arg;
  const std::wstring wide = to_wide(path);
  arg.get()->vt = VT_BSTR;
  arg.get()->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!arg.get()->bstrVal) throw ComFailure{"SysAllocString: out of memory"};
  Variant shortcut;
  invoke(shell, L"CreateShortcut", DISPATCH_METHOD, arg.get(), shortcut.get());
  if (shortcut.get()->vt != VT_DISPATCH || !shortcut.get()->pdispVal) {
    throw ComFailure{"CreateShortcut: no object"};
  }
  Variant target;
  invoke(shortcut.get()->pdispVal, L"TargetPath", DISPATCH_PROPERTYGET, nullptr, target.get());
  if (target.get()->vt != VT_BSTR) return "";
  return bstr_text(target.get()->bstrVal);
}

}  // namespace

bool is_shortcut(const std::string& path) {
  const std::string lower = to_lower(path);
  return lower.ends_with(".lnk") || lower.ends_with(".url");
}

std::string lnk_target(const AppContext& ctx, const std::string& path) {
  const ComApartment apartment;
  try {
    const Dispatch shell(create_shell());
    return read_target(shell.get(), path);
  } catch (const ComFailure& e) {
    ctx.log("[lnk] 読めません: " + e.text + ": " + path);
    return "";
  }
}

std::map<std::string, std::string> lnk_targets(const AppContext& ctx,
                                               const std::vector<std::string>& paths) {
  std::map<std::string, std::string> targets;
  for (const std::string& path : paths) targets[path] = "";
  const ComApartment apartment;
  IDispatch* made = nullptr;
  try {
    made = create_shell();
  } catch (const ComFailure& e) {
    ctx.log("[lnk] まとめて読めません: " + e.text);
    return targets;
  }
  const Dispatch shell(made);
  for (const std::string& path : paths) {
    try {
      targets[path] = read_target(shell.get(), path);
    } catch (const ComFailure& e) {
      ctx.log("[lnk] 読めません: " + e.text + ": " + path);
    }
  }
  return targets;
}

}  // namespace zelmo
