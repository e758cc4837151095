// The Windows desktop: ShellExecuteW on a fresh apartment-threaded thread
// (on a thread with other COM state it can return without opening anything
// and without an error), Explorer when it did not open the file, the
// registered program through AssocQueryStringW, and the Outlook draft by
// late-bound automation, which needs no type library of Outlook's.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "common/deadline.h"
#include "common/environment.h"
#include "common/file_io.h"
#include "common/process.h"
#include "common/wide_text.h"
#include "common/windows_error.h"
#include "feedback/delivery_error.h"
#include "feedback/desktop_mail.h"
#include "files/shell_open.h"

namespace zelmo::feedback {
namespace {

// COM for the calling thread, undone only when this object did it.
class ComApartment {
 public:
  ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    // Both S_OK and S_FALSE (the thread already had this kind of apartment) count as an
    // initialization and need their own CoUninitialize. RPC_E_CHANGED_MODE adds no count, so
    // undoing it would take away an initialization that belongs to other code on the thread.
    if (hr_ == S_OK || hr_ == S_FALSE) CoUninitialize();
  }
  // An apartment of another kind is still COM that works.
  bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

std::string hresult_text(const char* what, HRESULT hr) {
  return std::string(what) + " (" + windows_error_text(static_cast<unsigned long>(hr)) + ")";
}

// Owns one COM reference: the constructor takes the pointer over without AddRef and the destructor
// releases it. Copying is deleted because two holders would release the same reference twice.
class Dispatch {
 public:
  explicit Dispatch(IDispatch* d = nullptr) : d_(d) {}
  ~Dispatch() {
    if (d_ != nullptr) d_->Release();
  }
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;
  IDispatch* get() const { return d_; }
  // For calls that write a pointer back, such as CoCreateInstance. Use it only while this object
  // is empty, since a pointer already held would be overwritten without its Release.
  IDispatch** out() { return &d_; }

  // Calls a member by name; `args` in the order of the call (reversed for
  // IDispatch here). Throws on failure.
  VARIANT invoke(const wchar_t* name, WORD flags, std::vector<VARIANT> args) const {
    // The name is looked up at each call, so a misspelled member shows up only at run time, as a
    // GetIDsOfNames failure.
    DISPID id = 0;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    HRESULT hr = d_->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) throw DeliveryError("Outlook", hresult_text("GetIDsOfNames", hr));
    // DISPPARAMS wants the last argument first: a call with (a, b) goes out as {b, a}. The
    // VARIANTs are copied as plain structs, so strings inside still belong to the caller, who
    // frees them after the call.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                      static_cast<UINT>(reversed.size()), 0};
    DISPID put = DISPID_PROPERTYPUT;
    // A property put must pass its new value as the named argument DISPID_PROPERTYPUT; automation
    // objects reject the call without it.
    if (flags & DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &put;
      params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    hr = d_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, nullptr);
    if (FAILED(hr)) throw DeliveryError("Outlook", hresult_text("Invoke", hr));
    // The result now belongs to the caller, who clears it or takes over the object in it.
    return result;
  }

  void put_text(const wchar_t* name, std::string_view text) const {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(to_wide(text).c_str());
    // invoke copies the struct but not the string, so the BSTR is freed here exactly once, whether
    // the call returns or throws.
    try {
      VARIANT r = invoke(name, DISPATCH_PROPERTYPUT, {v});
      VariantClear(&r);
    } catch (...) {
      VariantClear(&v);
      throw;
    }
    VariantClear(&v);
  }

  // A member that answers an object.
  IDispatch* object(const wchar_t* name, WORD flags, std::vector<VARIANT> args = {}) const {
    VARIANT r = invoke(name, flags, std::move(args));
    if (r.vt != VT_DISPATCH || r.pdispVal == nullptr) {
      VariantClear(&r);
      throw DeliveryError("Outlook", "オブジェクトが返りませんでした");
    }
    // No VariantClear on this path: it would release the object being answered. The reference
    // passes to the caller, who wraps it in a Dispatch.
    return r.pdispVal;
  }

 private:
  IDispatch* d_;
};

VARIANT int_arg(int value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT bool_arg(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a plain bool must not be stored here directly.
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

ShellAttempt shell_execute_on_fresh_thread(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  // The lambda holds its own copy of the path, so the work on the other thread does not depend on
  // this frame still being there.
  const std::optional<ShellAttempt> done = run_with_limit<ShellAttempt>(
      [wide]() {
        ShellAttempt a;
        // Set before the attempt, so a thrown failure also counts as finished: it gives value 0
        // and a filled error, unlike a timeout.
        a.finished = true;
        try {
          ComApartment com;
          a.value = reinterpret_cast<std::intptr_t>(
              ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        } catch (const std::exception& e) {
          a.error = error_kind(e) + ": " + e.what();
        }
        return a;
      },
      SHELL_OPEN_LIMIT_SEC);
  // Past the limit there is no answer, and the default attempt stands for that: finished false,
  // value 0, error empty.
  return done.value_or(ShellAttempt{});
}

}  // namespace

std::string _shell_open(const std::filesystem::path& path) {
  const ShellAttempt attempt = shell_execute_on_fresh_thread(path);
  // Explorer is handed over as a function, so it starts only if the route rule asks for it. The
  // path goes as one argument of its own.
  return shell_open_route(attempt, [&path] {
    return start_process({explorer_exe(env_value("WINDIR")), path_to_utf8(path)}, "");
  });
}

std::string _assoc_exe(std::string_view extension) {
  wchar_t buffer[1024];
  // Counted in characters, the closing null included. An answer that does not fit gives a code
  // other than S_OK and so an empty name.
  DWORD size = 1024;
  const std::wstring ext = to_wide(extension);
  if (AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, ext.c_str(), nullptr, buffer, &size) !=
      S_OK)
    return "";
  const std::wstring answer(buffer);
  if (answer.empty()) return "";
  return path_to_utf8(std::filesystem::path(answer).filename());
}

std::string _send_outlook(std::string_view subject, std::string_view to, std::string_view cc,
                          std::string_view body, const std::vector<StoredImage>& attachments) {
  // Declared before the Dispatch objects so that it is destroyed after them: their Release calls
  // must run while COM is still up on this thread.
  ComApartment com;
  if (!com.usable()) throw DeliveryError("Outlook", hresult_text("CoInitializeEx", com.result()));
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"Outlook.Application", &clsid);
  if (FAILED(hr)) throw DeliveryError("Outlook", hresult_text("CLSIDFromProgID", hr));
  Dispatch app;
  // Outlook runs as a process of its own, hence the local server context.
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(app.out()));
  if (FAILED(hr)) throw DeliveryError("Outlook", hresult_text("CoCreateInstance", hr));
  Dispatch item(app.object(L"CreateItem", DISPATCH_METHOD, {int_arg(0)}));
  item.put_text(L"To", to);
  if (!cc.empty()) item.put_text(L"CC", cc);
  item.put_text(L"Subject", subject);
  item.put_text(L"Body", body);
  if (!attachments.empty()) {
    Dispatch list(item.object(L"Attachments", DISPATCH_PROPERTYGET));
    for (const StoredImage& a : attachments) {
      VARIANT file;
      VariantInit(&file);
      file.vt = VT_BSTR;
      // The string is made anew for each picture and cleared at the end of the round, also when
      // Add has thrown.
      file.bstrVal = SysAllocString(a.path.wstring().c_str());
      try {
        VARIANT r = list.invoke(L"Add", DISPATCH_METHOD, {file});
        VariantClear(&r);
      } catch (const std::exception&) {
        // One picture Outlook refuses leaves the draft without it.
      }
      VariantClear(&file);
    }
  }
  // False asks for a window that is not modal, so the call does not wait until the user closes the
  // draft.
  VARIANT shown = item.invoke(L"Display", DISPATCH_METHOD, {bool_arg(false)});
  VariantClear(&shown);
  return "Outlook の下書きを開きました。内容を確かめて送信してください。";
}

}  // namespace zelmo::feedback
