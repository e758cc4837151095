// Path rules as pure string logic, with the operating system's style passed in
// explicitly, so the Windows rules (drive roots, UNC shares, "\" separators,
// case-insensitive comparison) are exercised on every host. The running program
// uses NATIVE_PATH_STYLE. Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

enum class PathStyle { windows, posix };

// The style of the platform the program runs on.
extern const PathStyle NATIVE_PATH_STYLE;

bool is_separator(char c, PathStyle style);
char preferred_separator(PathStyle style);

// The root part of a path: "C:\" / "C:" / "\\server\share\" on Windows
// (separators as written), "/" on POSIX, or empty for a relative path.
std::string root_of(std::string_view p, PathStyle style);

// Normal form: Windows turns "/" into "\"; repeated separators and "." parts
// go, ".." parts are resolved lexically (never above the root), and a trailing
// separator goes except after a root. "C:/Users/name/" -> "C:\Users\name",
// "C:" -> "C:", "C:\" -> "C:\", "\\srv\share\x\..\" -> "\\srv\share".
// An empty path stays empty (not ".").
std::string normal_form(std::string_view p, PathStyle style);

// Comparison key: the normal form, lower-cased on Windows (case-sensitive on
// POSIX). "C:\Data" and "c:\data\" have the same key.
std::string compare_key(std::string_view p, PathStyle style);

// True when both paths name the same place by their comparison keys.
bool same_path(std::string_view a, std::string_view b, PathStyle style);

// True when the normal form of `p` is its own root ("C:\", "\\srv\share", "/").
bool is_root(std::string_view p, PathStyle style);

// The parent folder in normal form, or the empty string for a root (a drive
// root, a share root, "/") and for a single relative name.
std::string parent_of(std::string_view p, PathStyle style);

// Joins `base` and `name` with one separator; an absolute `name` (or one with
// a drive on Windows) replaces `base`.
std::string join_path(std::string_view base, std::string_view name, PathStyle style);

// Final component of the normal form ("" for a root).
std::string base_name(std::string_view p, PathStyle style);

// True when `p` is absolute in that style ("C:\x", "\\srv\share", "/x").
bool is_absolute(std::string_view p, PathStyle style);

// Removes every trailing "\" and "/" (both, in either style).
std::string strip_trailing_separators(std::string_view p);

}  // namespace zelmo
