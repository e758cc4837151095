// Late-bound automation (IDispatch) as a script would use it, for the Windows
// platform files that drive WScript.Shell, Excel and the like: owning
// wrappers of interfaces and variants, calls by member name, and the failure
// with its text for the log. Included by _win.cpp files only; each object
// belongs to the thread (apartment) that made it.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace zelmo::automation {

// A failed automation step, with the text for the log.
struct ComFailure {
  std::string text;
};

// "HRESULT 0x80070005"
std::string hresult_text(HRESULT hr);
std::string bstr_text(BSTR b);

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

// A text argument; owns its BSTR.
class TextArg {
 public:
  explicit TextArg(const std::string& text);
  ~TextArg() { VariantClear(&v_); }
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  const VARIANT& get() const { return v_; }

 private:
  VARIANT v_;
};

VARIANT int_arg(long value);

// The object of a program id ("WScript.Shell", "Excel.Application").
Dispatch create_object(const wchar_t* progid);

// Calls a member by name. `args` in the order written in a script (they are
// passed reversed, as IDispatch wants them); the caller keeps them alive. A
// property put passes its value as the one named argument.
void invoke(IDispatch* target, const wchar_t* name, WORD flags, std::vector<VARIANT> args,
            VARIANT* result);

// The object a member answers (a property or a method's result).
Dispatch get_object(IDispatch* target, const wchar_t* name, std::vector<VARIANT> args = {});
// Calls a method without arguments.
void call(IDispatch* target, const wchar_t* name);
// A text property ("" when it is not text), a whole-number property.
std::string text_property(IDispatch* target, const wchar_t* name);
long long_property(IDispatch* target, const wchar_t* name);
// Sets a text property.
void put_text(IDispatch* target, const wchar_t* name, const std::string& value);

}  // namespace zelmo::automation
