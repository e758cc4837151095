// A small writer of shortcut files for tests: builds the byte image of a
// link part by part, so each case states only what it is about. Test-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace zelmo::testing {

inline void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// UTF-8 as UTF-16LE bytes, with a closing NUL when `terminated`.
inline std::string utf16le(std::string_view utf8, bool terminated) {
  std::string out;
  for (char16_t unit : to_utf16(utf8)) put16(out, unit);
  if (terminated) put16(out, 0);
  return out;
}

// One string as stored in a link: `ansi` holds code page 932 bytes as they
// are in the file, `unicode` UTF-8 text written as UTF-16.
struct LinkText {
  std::string ansi;
  std::string unicode;
};

struct LinkFixture {
  bool unicode_strings = true;
  std::optional<std::string> id_list;  // the items, without the size field
  bool force_no_link_info = false;
  // Link info: a local base path, a network share (with an optional device),
  // and the suffix. `unicode_info` writes the long header with both forms.
  std::optional<LinkText> local_base_path;
  std::optional<LinkText> net_name;
  std::optional<LinkText> device_name;
  LinkText common_path_suffix;
  bool with_link_info = false;
  bool unicode_info = false;
  bool unicode_network = false;
  // String data, in file order; UTF-8 text.
  std::optional<std::string> name, relative_path, working_dir, arguments, icon_location;
  std::optional<LinkText> environment_target;
  std::string extra_before_environment;  // another block, skipped by readers
};

inline std::string network_link(const LinkFixture& f) {
  const std::uint32_t fixed = f.unicode_network ? 0x1C : 0x14;
  std::string names;
  const std::uint32_t net_at = fixed;
  names += f.net_name->ansi + '\0';
  std::uint32_t device_at = 0;
  if (f.device_name) {
    device_at = fixed + static_cast<std::uint32_t>(names.size());
    names += f.device_name->ansi + '\0';
  }
  std::uint32_t net_unicode_at = 0, device_unicode_at = 0;
  if (f.unicode_network) {
    net_unicode_at = fixed + static_cast<std::uint32_t>(names.size());
    names += utf16le(f.net_name->unicode, true);
    if (f.device_name) {
      device_unicode_at = fixed + static_cast<std::uint32_t>(names.size());
      names += utf16le(f.device_name->unicode, true);
    }
  }
  std::string out;
  put32(out, fixed + static_cast<std::uint32_t>(names.size()));
  put32(out, (f.device_name ? 0x1 : 0) | 0x2);
  put32(out, net_at);
  put32(out, device_at);
  put32(out, 0x00020000);  // provider: LanMan
  if (f.unicode_network) {
    put32(out, net_unicode_at);
    put32(out, device_unicode_at);
  }
  return out + names;
}

inline std::string link_info(const LinkFixture& f) {
  const std::uint32_t header = f.unicode_info ? 0x24 : 0x1C;
  std::string body;
  auto at = [&] { return header + static_cast<std::uint32_t>(body.size()); };
  std::uint32_t volume_at = 0, local_at = 0, network_at = 0, suffix_at = 0;
  std::uint32_t local_unicode_at = 0, suffix_unicode_at = 0;
  if (f.local_base_path) {
    volume_at = at();
    put32(body, 0x14);  // a volume id with an empty label
    put32(body, 3);
    put32(body, 0x1234ABCD);
    put32(body, 0x10);
    put32(body, 0);
    local_at = at();
    body += f.local_base_path->ansi + '\0';
  }
  if (f.net_name) {
    network_at = at();
    body += network_link(f);
  }
  suffix_at = at();
  body += f.common_path_suffix.ansi + '\0';
  if (f.unicode_info) {
    if (f.local_base_path) {
      local_unicode_at = at();
      body += utf16le(f.local_base_path->unicode, true);
    }
    suffix_unicode_at = at();
    body += utf16le(f.common_path_suffix.unicode, true);
  }
  std::string out;
  put32(out, at());
  put32(out, header);
  put32(out, (f.local_base_path ? 0x1 : 0) | (f.net_name ? 0x2 : 0));
  put32(out, volume_at);
  put32(out, local_at);
  put32(out, network_at);
  put32(out, suffix_at);
  if (f.unicode_info) {
    put32(out, local_unicode_at);
    put32(out, suffix_unicode_at);
  }
  return out + body;
}

inline std::string counted(const std::string& utf8, bool unicode) {
  std::string out;
  if (unicode) {
    const std::string units = utf16le(utf8, false);
    put16(out, static_cast<std::uint32_t>(units.size() / 2));
    return out + units;
  }
  put16(out, static_cast<std::uint32_t>(utf8.size()));  // ASCII-only in ANSI cases
  return out + utf8;
}

inline std::string shell_link_bytes(const LinkFixture& f) {
  std::uint32_t flags = f.unicode_strings ? 0x80 : 0;
  if (f.id_list) flags |= 0x1;
  if (f.with_link_info) flags |= 0x2;
  if (f.force_no_link_info) flags |= 0x100;
  const std::optional<std::string>* strings[] = {&f.name, &f.relative_path, &f.working_dir,
                                                 &f.arguments, &f.icon_location};
  for (std::uint32_t i = 0; i < 5; ++i) {
    if (*strings[i]) flags |= 0x4u << i;
  }
  std::string out;
  put32(out, 0x4C);
  out += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  put32(out, flags);
  out += std::string(0x4C - out.size(), '\0');  // attributes, times, size, icon, show, keys
  if (f.id_list) {
    put16(out, static_cast<std::uint32_t>(f.id_list->size()));
    out += *f.id_list;
  }
  if (f.with_link_info) out += link_info(f);
  for (const auto* s : strings) {
    if (*s) out += counted(**s, f.unicode_strings);
  }
  out += f.extra_before_environment;
  if (f.environment_target) {
    std::string block;
    put32(block, 0x314);
    put32(block, 0xA0000001);
    std::string ansi = f.environment_target->ansi;
    ansi.resize(260, '\0');
    std::string wide = utf16le(f.environment_target->unicode, false);
    wide.resize(520, '\0');
    out += block + ansi + wide;
  }
  put32(out, 0);  // terminal block
  return out;
}

}  // namespace zelmo::testing
