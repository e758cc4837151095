#include "web/bridge.h"

#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>

namespace zelmo {

void Bridge::add(const std::string& name, Method method) {
  if (name.empty() || name[0] == '_')
    throw std::invalid_argument("bridge method names may not begin with '_': " + name);
  // Two modules offering one name is a wiring fault: one of them would never
  // be reached.
  if (!methods_.emplace(name, std::move(method)).second)
    throw std::invalid_argument("bridge method registered twice: " + name);
}

bool Bridge::has(std::string_view name) const { return methods_.find(name) != methods_.end(); }

std::vector<std::string> Bridge::names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : methods_) out.push_back(name);
  return out;
}

namespace {

CallOutcome invoke(const Bridge::Method& method, const json& args) {
  CallOutcome out;
  // Arguments always arrive as an array; anything else counts as none.
  const json& list = args.is_array() ? args : json::array();
  try {
    out.value = method(list);
  } catch (const BadArguments& e) {
    out.kind = CallOutcome::Kind::bad_arguments;
    out.error = e.what();
  } catch (const std::exception& e) {
    out.kind = CallOutcome::Kind::failed;
    out.error = e.what();
  } catch (...) {
    out.kind = CallOutcome::Kind::failed;
    out.error = "不明なエラー";
  }
  return out;
}

CallOutcome unknown_method(std::string_view name) {
  CallOutcome out;
  out.kind = CallOutcome::Kind::unknown_method;
  out.error = "そのような操作はありません: " + std::string(name);
  return out;
}

}  // namespace

CallOutcome Bridge::call(std::string_view name, const json& args) const {
  auto it = methods_.find(name);
  return it == methods_.end() ? unknown_method(name) : invoke(it->second, args);
}

void Bridge::call_async(const std::string& name, json args,
                        std::function<void(CallOutcome)> done) const {
  auto it = methods_.find(name);
  if (it == methods_.end()) {
    done(unknown_method(name));
    return;
  }
  // The thread owns copies of everything it touches: a call abandoned by the
  // page (or outliving the window) never reaches freed memory.
  std::thread([method = it->second, args = std::move(args), done = std::move(done)] {
    done(invoke(method, args));
  }).detach();
}

namespace {

const json& at(const json& args, size_t i) {
  static const json null_value;
  return args.is_array() && i < args.size() ? args[i] : null_value;
}

[[noreturn]] void wrong_type(size_t i, const char* want) {
  throw BadArguments(std::to_string(i + 1) + " 番目の引数は" + want + "でなければなりません");
}

const std::string& checked_text(const json& v, size_t i) {
  const std::string& s = v.get_ref<const std::string&>();
  if (s.find('\0') != std::string::npos)
    throw BadArguments(std::to_string(i + 1) + " 番目の引数に NUL 文字が入っています");
  return s;
}

}  // namespace

std::string arg_string(const json& args, size_t i, const std::string& fallback) {
  const json& v = at(args, i);
  if (v.is_null()) return fallback;
  if (!v.is_string()) wrong_type(i, "文字列");
  return checked_text(v, i);
}

long long arg_int(const json& args, size_t i, long long fallback) {
  const json& v = at(args, i);
  if (v.is_null()) return fallback;
  // An unsigned value past the signed range would wrap to a negative one.
  if (v.is_number_unsigned()) {
    if (v.get<unsigned long long>() <= static_cast<unsigned long long>(LLONG_MAX))
      return static_cast<long long>(v.get<unsigned long long>());
  } else if (v.is_number_integer()) {
    return v.get<long long>();
  }
  if (v.is_number_float()) {
    // Converting NaN, infinity or a value beyond the range is undefined; a
    // page could send any of them.
    const double d = v.get<double>();
    if (std::isfinite(d) && d > -9.2e18 && d < 9.2e18) return static_cast<long long>(d);
  }
  wrong_type(i, "数");
}

bool arg_bool(const json& args, size_t i, bool fallback) {
  const json& v = at(args, i);
  if (v.is_null()) return fallback;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  wrong_type(i, "真偽値");
}

std::vector<std::string> arg_strings(const json& args, size_t i) {
  const json& v = at(args, i);
  std::vector<std::string> out;
  if (v.is_null()) return out;
  if (!v.is_array()) wrong_type(i, "文字列の配列");
  for (const json& item : v) {
    if (!item.is_string()) wrong_type(i, "文字列の配列");
    out.push_back(checked_text(item, i));
  }
  return out;
}

json arg_json(const json& args, size_t i) { return at(args, i); }

}  // namespace zelmo
