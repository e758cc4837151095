// Bridge methods with typed parameters: bind_method() turns a function of text,
// whole numbers, truth values, lists of texts or raw JSON into a method that
// reads the page's argument array into those parameters. Arguments the page
// leaves out (or sends as null) take the defaults; a value of the wrong type
// or more arguments than the function takes end the call as `bad_arguments`.
// Pure adapters, built at start-up; the methods they make run on any thread.
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/json.h"
#include "web/bridge.h"

namespace zelmo {
namespace bind_detail {

// How one parameter type is read from the argument array.
template <typename T>
struct Reader;

template <>
struct Reader<std::string> {
  static std::string read(const json& args, size_t i, const std::string& fallback) {
    return arg_string(args, i, fallback);
  }
};

template <>
struct Reader<long long> {
  static long long read(const json& args, size_t i, long long fallback) {
    return arg_int(args, i, fallback);
  }
};

template <>
struct Reader<bool> {
  static bool read(const json& args, size_t i, bool fallback) {
    return arg_bool(args, i, fallback);
  }
};

template <>
struct Reader<std::vector<std::string>> {
  static std::vector<std::string> read(const json& args, size_t i,
                                       const std::vector<std::string>& fallback) {
    return arg_json(args, i).is_null() ? fallback : arg_strings(args, i);
  }
};

// The value as sent, for methods that judge it themselves.
template <>
struct Reader<json> {
  static json read(const json& args, size_t i, const json& fallback) {
    json v = arg_json(args, i);
    return v.is_null() ? fallback : v;
  }
};

// The parameter list of a lambda or function.
template <typename F>
struct Signature : Signature<decltype(&F::operator())> {};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) const> {
  using Params = std::tuple<std::decay_t<A>...>;
};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...)> {
  using Params = std::tuple<std::decay_t<A>...>;
};
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
  using Params = std::tuple<std::decay_t<A>...>;
};

// Parameter `I`'s default: its empty value before `First`, else the given one.
template <typename T, size_t I, size_t First, typename Given>
T default_at(const Given& given) {
  if constexpr (I < First)
    return T{};
  else
    return T(std::get<I - First>(given));
}

template <typename Params, size_t First, typename Given, size_t... I>
Params make_defaults(const Given& given, std::index_sequence<I...>) {
  return Params{default_at<std::tuple_element_t<I, Params>, I, First>(given)...};
}

// Braced initialisation reads the arguments left to right, so the first bad
// one is the one reported.
template <typename Params, size_t... I>
Params read_all(const json& args, const Params& defaults, std::index_sequence<I...>) {
  return Params{Reader<std::tuple_element_t<I, Params>>::read(args, I, std::get<I>(defaults))...};
}

void refuse_extra(const json& args, size_t count);

}  // namespace bind_detail

// A method calling `fn` with the page's arguments. `defaults` are those of the
// last parameters, as for a C++ function; earlier parameters default to their
// empty value ("", 0, false, no texts, null).
//   bind_method([](std::string dest, std::string mode) {...}, "copy")
template <typename F, typename... Defaults>
Bridge::Method bind_method(F fn, Defaults... defaults) {
  using Params = typename bind_detail::Signature<F>::Params;
  constexpr size_t count = std::tuple_size_v<Params>;
  static_assert(sizeof...(Defaults) <= count, "more defaults than parameters");
  Params fallback = bind_detail::make_defaults<Params, count - sizeof...(Defaults)>(
      std::make_tuple(std::move(defaults)...), std::make_index_sequence<count>{});
  return [fn = std::move(fn), fallback = std::move(fallback)](const json& args) -> json {
    bind_detail::refuse_extra(args, count);
    return json(
        std::apply(fn, bind_detail::read_all(args, fallback, std::make_index_sequence<count>{})));
  };
}

}  // namespace zelmo
