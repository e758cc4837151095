#include "common/paths.h"

#include <vector>

#include "common/text.h"

namespace zelmo {
namespace {

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool has_drive(std::string_view p, PathStyle style) {
  return style == PathStyle::windows && p.size() >= 2 && is_drive_letter(p[0]) && p[1] == ':';
}

bool is_unc(std::string_view p, PathStyle style) {
  return style == PathStyle::windows && p.size() >= 3 && is_separator(p[0], style) &&
         is_separator(p[1], style) && !is_separator(p[2], style);
}

// A path split into its root in normal form and its resolved components.
struct Parsed {
  std::string root;
  bool anchored = false;  // ".." cannot climb above the root
  std::vector<std::string> parts;
};

Parsed parse(std::string_view p, PathStyle style) {
  Parsed out;
  const std::string raw_root = root_of(p, style);
  const char sep = preferred_separator(style);
  for (char c : raw_root) out.root += is_separator(c, style) ? sep : c;
  if (is_unc(p, style)) {
    // A share is addressed as "\\srv\share"; the separator after it belongs
    // to the path below, so the root alone never ends in one.
    while (!out.root.empty() && out.root.back() == sep) out.root.pop_back();
  }
  // "C:" is the current folder of drive C, so "C:..\x" may legitimately go
  // above it; every other root is a real top.
  out.anchored = !out.root.empty() && !(has_drive(p, style) && out.root.size() == 2);

  std::string_view rest = p.substr(raw_root.size());
  while (!rest.empty()) {
    std::size_t n = 0;
    while (n < rest.size() && !is_separator(rest[n], style)) ++n;
    const std::string_view part = rest.substr(0, n);
    rest.remove_prefix(n < rest.size() ? n + 1 : n);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!out.parts.empty() && out.parts.back() != "..")
        out.parts.pop_back();
      else if (!out.anchored)
        out.parts.emplace_back(part);
      continue;
    }
    out.parts.emplace_back(part);
  }
  return out;
}

std::string render(const Parsed& parsed, PathStyle style) {
  const char sep = preferred_separator(style);
  std::string out = parsed.root;
  for (std::size_t i = 0; i < parsed.parts.size(); ++i) {
    if (!out.empty() && out.back() != sep && !(i == 0 && out.back() == ':')) out += sep;
    out += parsed.parts[i];
  }
  return out;
}

}  // namespace

bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

char preferred_separator(PathStyle style) { return style == PathStyle::windows ? '\\' : '/'; }

std::string root_of(std::string_view p, PathStyle style) {
  if (style == PathStyle::posix) return !p.empty() && p[0] == '/' ? "/" : "";
  if (has_drive(p, style)) {
    const bool rooted = p.size() >= 3 && is_separator(p[2], style);
    return std::string(p.substr(0, rooted ? 3 : 2));
  }
  if (is_unc(p, style)) {
    // "\\server\share" plus the separator after the share, if written.
    std::size_t i = 2;
    for (int field = 0; field < 2 && i < p.size(); ++field) {
      while (i < p.size() && !is_separator(p[i], style)) ++i;
      if (i < p.size()) ++i;
    }
    return std::string(p.substr(0, i));
  }
  if (!p.empty() && is_separator(p[0], style)) return std::string(p.substr(0, 1));
  return "";
}

std::string normal_form(std::string_view p, PathStyle style) {
  if (p.empty()) return "";
  std::string out = render(parse(p, style), style);
  // "a\.." still names a place (the current folder), so it must not vanish.
  return out.empty() ? "." : out;
}

std::string compare_key(std::string_view p, PathStyle style) {
  std::string n = normal_form(p, style);
  return style == PathStyle::windows ? to_lower(n) : n;
}

bool same_path(std::string_view a, std::string_view b, PathStyle style) {
  return compare_key(a, style) == compare_key(b, style);
}

bool is_root(std::string_view p, PathStyle style) {
  const Parsed parsed = parse(p, style);
  return parsed.anchored && parsed.parts.empty();
}

std::string parent_of(std::string_view p, PathStyle style) {
  Parsed parsed = parse(p, style);
  if (parsed.parts.empty()) return "";
  // Without a root there is no folder above a single name; what lies above
  // an unresolved ".." cannot be told lexically.
  if (parsed.root.empty() && parsed.parts.size() == 1) return "";
  if (!parsed.anchored && parsed.parts.back() == "..") return "";
  parsed.parts.pop_back();
  return render(parsed, style);
}

std::string join_path(std::string_view base, std::string_view name, PathStyle style) {
  if (base.empty()) return std::string(name);
  if (name.empty()) return std::string(base);
  if (is_absolute(name, style) || has_drive(name, style)) return std::string(name);

  const std::string base_root = root_of(base, style);
  if (is_separator(name[0], style)) {
    // "\x" on Windows means "x at the top of the current drive or share":
    // keep the base's drive or share and drop the rest of it.
    if (style == PathStyle::posix || base_root.size() < 2) return std::string(name);
    return strip_trailing_separators(base_root) + std::string(name);
  }

  std::string out(base);
  while (out.size() > base_root.size() && is_separator(out.back(), style)) out.pop_back();
  // A separator after a bare "C:" would turn a drive-relative path absolute.
  const bool bare_drive = has_drive(out, style) && out.size() == 2;
  if (!bare_drive && !is_separator(out.back(), style)) out += preferred_separator(style);
  return out + std::string(name);
}

std::string base_name(std::string_view p, PathStyle style) {
  const Parsed parsed = parse(p, style);
  if (!parsed.parts.empty()) return parsed.parts.back();
  return parsed.root.empty() && !p.empty() ? "." : "";  // matches normal_form's "."
}

bool is_absolute(std::string_view p, PathStyle style) {
  if (style == PathStyle::posix) return !p.empty() && p[0] == '/';
  if (is_unc(p, style)) return true;
  return has_drive(p, style) && p.size() >= 3 && is_separator(p[2], style);
}

std::string strip_trailing_separators(std::string_view p) {
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.remove_suffix(1);
  return std::string(p);
}

}  // namespace zelmo
