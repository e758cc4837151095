/*
 * Turns member names and C++ values into IDispatch calls, and failed calls into ComFailure with
 * the member's name in front. The property and method helpers all go through invoke, which looks
 * the name up, passes the arguments and gathers the error text. Each helper holds the result in a
 * Variant, so it is cleared even when invoke throws.
 */
#include "common/automation_win.h"

#include <cstdio>
#include <cwchar>

#include "common/text.h"
#include "common/wide_text.h"

namespace zelmo::automation {

namespace {

std::string member(const wchar_t* name) {
  return from_utf16(std::u16string(name, name + wcslen(name)));
}

}  // namespace

std::string hresult_text(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string("HRESULT ") + code;
}

std::string bstr_text(BSTR b) {
  if (!b) return "";
  // The length comes from the BSTR's own prefix, so text with a NUL inside is kept whole.
  return from_utf16(std::u16string(b, b + SysStringLen(b)));
}

TextArg::TextArg(const std::string& text) {
  VariantInit(&v_);
  const std::wstring w = to_wide(text);
  v_.vt = VT_BSTR;
  v_.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  // The destructor does not run when a constructor throws; here the BSTR is null, so nothing is
  // left to free.
  if (!v_.bstrVal) throw ComFailure{"SysAllocString: out of memory"};
}

VARIANT int_arg(long value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

Dispatch create_object(const wchar_t* progid) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(progid, &clsid);
  if (FAILED(hr)) throw ComFailure{member(progid) + ": " + hresult_text(hr)};
  IDispatch* made = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&made));
  // A success code with a null pointer also counts as failure, so the returned Dispatch is never
  // empty.
  if (FAILED(hr) || !made) throw ComFailure{member(progid) + ": " + hresult_text(hr)};
  return Dispatch(made);
}

void invoke(IDispatch* target, const wchar_t* name, WORD flags, std::vector<VARIANT> args,
            VARIANT* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw ComFailure{member(name) + ": " + hresult_text(hr)};
  // This copies the VARIANT structs but not the strings or objects they point to, which still
  // belong to the caller and are not cleared here.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{};
  params.cArgs = static_cast<UINT>(reversed.size());
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  // Declared outside the branch because params keeps its address until Invoke returns.
  DISPID named = DISPID_PROPERTYPUT;
  if (flags & DISPATCH_PROPERTYPUT) {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &named;
  }
  EXCEPINFO info{};
  UINT arg_error = 0;
  hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &arg_error);
  // A server may put off filling in the texts, so this has to run before the description is read.
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  // An object that raised with no description still says why in its code.
  const HRESULT reason = hr == DISP_E_EXCEPTION && FAILED(info.scode) ? info.scode : hr;
  const std::string description = bstr_text(info.bstrDescription);
  // The caller of Invoke owns these three strings; they are freed before the throw below, which
  // would otherwise leak them.
  if (info.bstrSource) SysFreeString(info.bstrSource);
  if (info.bstrDescription) SysFreeString(info.bstrDescription);
  if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
  if (FAILED(hr))
    throw ComFailure{member(name) + ": " +
                     (description.empty() ? hresult_text(reason) : description)};
}

Dispatch get_object(IDispatch* target, const wchar_t* name, std::vector<VARIANT> args) {
  Variant result;
  // Both flags are passed because a script's syntax does not tell a property with arguments from a
  // method.
  invoke(target, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args), result.get());
  if (result.value().vt != VT_DISPATCH || !result.value().pdispVal)
    throw ComFailure{member(name) + ": no object"};
  IDispatch* p = result.value().pdispVal;
  // The Variant releases its own reference on return, so the Dispatch needs a second one.
  p->AddRef();
  return Dispatch(p);
}

void call(IDispatch* target, const wchar_t* name) {
  Variant result;
  invoke(target, name, DISPATCH_METHOD, {}, result.get());
}

std::string text_property(IDispatch* target, const wchar_t* name) {
  Variant result;
  invoke(target, name, DISPATCH_PROPERTYGET, {}, result.get());
  if (result.value().vt != VT_BSTR || !result.value().bstrVal) return "";
  return bstr_text(result.value().bstrVal);
}

long long_property(IDispatch* target, const wchar_t* name) {
  Variant result;
  invoke(target, name, DISPATCH_PROPERTYGET, {}, result.get());
  Variant as_long;
  // Converts whatever type the server chose, such as a double or numeric text, into a 32-bit
  // integer.
  if (FAILED(VariantChangeType(as_long.get(), result.get(), 0, VT_I4)))
    throw ComFailure{member(name) + ": not a number"};
  return as_long.value().lVal;
}

void put_text(IDispatch* target, const wchar_t* name, const std::string& value) {
  const TextArg arg(value);
  Variant result;
  invoke(target, name, DISPATCH_PROPERTYPUT, {arg.get()}, result.get());
}

}  // namespace zelmo::automation
