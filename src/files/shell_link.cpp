#include "files/shell_link.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "common/cp932.h"
#include "common/text.h"

namespace zelmo {

namespace {

constexpr std::uint32_t HEADER_SIZE = 0x4C;
// 00021401-0000-0000-C000-000000000046 as stored (the first three fields
// little-endian).
constexpr std::string_view LINK_CLSID{
    "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16};

constexpr std::uint32_t HAS_ID_LIST = 0x1;
constexpr std::uint32_t HAS_LINK_INFO = 0x2;
constexpr std::uint32_t HAS_NAME = 0x4;
constexpr std::uint32_t HAS_RELATIVE_PATH = 0x8;
constexpr std::uint32_t HAS_WORKING_DIR = 0x10;
constexpr std::uint32_t HAS_ARGUMENTS = 0x20;
constexpr std::uint32_t HAS_ICON_LOCATION = 0x40;
constexpr std::uint32_t IS_UNICODE = 0x80;
// Windows ignores the link info of a link marked so, and so do we.
constexpr std::uint32_t FORCE_NO_LINK_INFO = 0x100;

constexpr std::uint32_t VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1;
constexpr std::uint32_t NETWORK_LINK_AND_PATH_SUFFIX = 0x2;
// Link info headers this long or longer carry the Unicode offsets.
constexpr std::uint32_t LINK_INFO_UNICODE_HEADER = 0x24;
// Network link blocks whose net name starts past this carry Unicode offsets.
constexpr std::uint32_t NETWORK_LINK_UNICODE_OFFSET = 0x14;
constexpr std::uint32_t VALID_DEVICE = 0x1;

constexpr std::uint32_t ENVIRONMENT_BLOCK = 0xA0000001;
constexpr std::uint32_t ENVIRONMENT_BLOCK_SIZE = 0x314;
constexpr std::size_t ENVIRONMENT_ANSI_SIZE = 260;
constexpr std::size_t ENVIRONMENT_UNICODE_SIZE = 520;

// A window on the file's bytes; every read checks its bounds first, so a
// size or offset taken from the file can never reach outside them.
class Bytes {
 public:
  Bytes(std::string_view data, const char* part) : data_(data), part_(part) {}

  std::size_t size() const { return data_.size(); }

  [[noreturn]] void fail() const { throw ShellLinkError(std::string("壊れています: ") + part_); }

  std::string_view slice(std::size_t offset, std::size_t length) const {
    if (offset > data_.size() || length > data_.size() - offset) fail();
    return data_.substr(offset, length);
  }

  std::uint16_t u16(std::size_t offset) const {
    const std::string_view b = slice(offset, 2);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) |
                                      static_cast<unsigned char>(b[1]) << 8);
  }

  std::uint32_t u32(std::size_t offset) const {
    const std::string_view b = slice(offset, 4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[i]);
    return v;
  }

  // A NUL-terminated code page 932 string starting at `offset`.
  std::string ansi_z(std::size_t offset) const {
    const std::string_view rest = slice(offset, data_.size() - std::min(offset, data_.size()));
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) fail();
    return decode_cp932(rest.substr(0, end));
  }

  // A NUL-terminated UTF-16 string starting at `offset`.
  std::string unicode_z(std::size_t offset) const {
    std::u16string text;
    for (std::size_t at = offset;; at += 2) {
      const std::uint16_t unit = u16(at);
      if (unit == 0) break;
      text.push_back(static_cast<char16_t>(unit));
    }
    return from_utf16(text);
  }

 private:
  std::string_view data_;
  const char* part_;
};

// The text of a fixed-size field up to its first NUL (all of it when none).
std::string ansi_field(std::string_view field) {
  return decode_cp932(field.substr(0, field.find('\0')));
}

std::string unicode_field(std::string_view field) {
  std::u16string text;
  for (std::size_t at = 0; at + 1 < field.size(); at += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(field[at]) |
                                            static_cast<unsigned char>(field[at + 1]) << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return from_utf16(text);
}

void read_network_link(const Bytes& info, std::size_t start, ShellLink& link) {
  const std::uint32_t size = info.u32(start);
  const Bytes block(info.slice(start, size), "CommonNetworkRelativeLink");
  const std::uint32_t flags = block.u32(4);
  const std::uint32_t net_name = block.u32(8);
  const std::uint32_t device_name = block.u32(12);
  if (net_name > NETWORK_LINK_UNICODE_OFFSET) {
    link.net_name = block.unicode_z(block.u32(20));
    if (flags & VALID_DEVICE) link.device_name = block.unicode_z(block.u32(24));
  } else {
    link.net_name = block.ansi_z(net_name);
    if (flags & VALID_DEVICE) link.device_name = block.ansi_z(device_name);
  }
}

// Reads the link info at `offset`; answers its size.
std::size_t read_link_info(const Bytes& file, std::size_t offset, ShellLink& link) {
  const std::uint32_t size = file.u32(offset);
  const Bytes info(file.slice(offset, size), "LinkInfo");
  const std::uint32_t header_size = info.u32(4);
  const std::uint32_t flags = info.u32(8);
  const bool unicode = header_size >= LINK_INFO_UNICODE_HEADER;
  auto text_at = [&](std::size_t ansi_field, std::size_t unicode_field) {
    return unicode ? info.unicode_z(info.u32(unicode_field)) : info.ansi_z(info.u32(ansi_field));
  };
  if (flags & VOLUME_ID_AND_LOCAL_BASE_PATH) link.local_base_path = text_at(16, 28);
  if (flags & NETWORK_LINK_AND_PATH_SUFFIX) read_network_link(info, info.u32(20), link);
  // The suffix is present whichever kind of base the link has.
  link.common_path_suffix = text_at(24, 32);
  return size;
}

// Reads one counted string at `offset`; answers the offset after it.
std::size_t read_string(const Bytes& file, std::size_t offset, bool unicode, std::string& out) {
  const std::uint16_t count = file.u16(offset);
  offset += 2;
  if (unicode) {
    out = unicode_field(file.slice(offset, std::size_t{count} * 2));
    return offset + std::size_t{count} * 2;
  }
  out = ansi_field(file.slice(offset, count));
  return offset + count;
}

void read_extra_data(const Bytes& file, std::size_t offset, ShellLink& link) {
  // The list ends with a block shorter than four bytes; some writers leave
  // even that out and end the file instead.
  while (file.size() - offset >= 4) {
    const std::uint32_t size = file.u32(offset);
    if (size < 4) return;
    const Bytes block(file.slice(offset, size), "ExtraData");
    if (block.u32(4) == ENVIRONMENT_BLOCK) {
      if (size != ENVIRONMENT_BLOCK_SIZE) block.fail();
      link.environment_target =
          unicode_field(block.slice(8 + ENVIRONMENT_ANSI_SIZE, ENVIRONMENT_UNICODE_SIZE));
      if (link.environment_target.empty()) {
        link.environment_target = ansi_field(block.slice(8, ENVIRONMENT_ANSI_SIZE));
      }
    }
    offset += size;
  }
}

}  // namespace

ShellLink parse_shell_link(std::string_view bytes) {
  const Bytes file(bytes, "ShellLinkHeader");
  if (file.size() < HEADER_SIZE || file.u32(0) != HEADER_SIZE || file.slice(4, 16) != LINK_CLSID) {
    throw ShellLinkError("ショートカットの形式ではありません");
  }
  ShellLink link;
  link.flags = file.u32(20);
  std::size_t offset = HEADER_SIZE;
  if (link.flags & HAS_ID_LIST) {
    const Bytes list(bytes, "LinkTargetIDList");
    offset += 2 + list.slice(offset + 2, list.u16(offset)).size();
  }
  if (link.flags & HAS_LINK_INFO) {
    const Bytes info(bytes, "LinkInfo");
    ShellLink read;
    offset += read_link_info(info, offset, read);
    if (!(link.flags & FORCE_NO_LINK_INFO)) {
      link.local_base_path = std::move(read.local_base_path);
      link.common_path_suffix = std::move(read.common_path_suffix);
      link.net_name = std::move(read.net_name);
      link.device_name = std::move(read.device_name);
    }
  }
  const Bytes strings(bytes, "StringData");
  const bool unicode = link.flags & IS_UNICODE;
  const std::pair<std::uint32_t, std::string*> parts[] = {
      {HAS_NAME, &link.name},
      {HAS_RELATIVE_PATH, &link.relative_path},
      {HAS_WORKING_DIR, &link.working_dir},
      {HAS_ARGUMENTS, &link.arguments},
      {HAS_ICON_LOCATION, &link.icon_location},
  };
  for (const auto& [flag, out] : parts) {
    if (link.flags & flag) offset = read_string(strings, offset, unicode, *out);
  }
  read_extra_data(Bytes(bytes, "ExtraData"), offset, link);
  return link;
}

std::string shell_link_target(const ShellLink& link, std::string_view link_folder,
                              PathStyle style) {
  if (!link.local_base_path.empty()) return link.local_base_path + link.common_path_suffix;
  if (!link.net_name.empty()) {
    if (link.common_path_suffix.empty()) return link.net_name;
    return link.net_name + "\\" + link.common_path_suffix;
  }
  if (!link.environment_target.empty()) return link.environment_target;
  if (!link.relative_path.empty()) {
    // A relative path is written with "\"; on a POSIX host it is resolved as
    // a path of that host, since its folder is one.
    const std::string relative =
        style == PathStyle::posix ? replace_all(link.relative_path, "\\", "/") : link.relative_path;
    return normal_form(join_path(link_folder, relative, style), style);
  }
  return "";
}

}  // namespace zelmo
