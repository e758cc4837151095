/*
 * Builds the text of a desktop entry from a name, a program path, a folder and an icon. Two
 * escapes stack on the Exec line: the argument is quoted first, then escaped like the other string
 * values.
 */
#include "installer/desktop_entry.h"

namespace zelmo::installer {

std::string desktop_exec_arg(std::string_view arg) {
  static constexpr std::string_view RESERVED = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  // An empty argument needs the quotes to be seen at all; a percent sign alone does not call for
  // them.
  const bool quote = arg.empty() || arg.find_first_of(RESERVED) != std::string_view::npos;
  if (quote) out += '"';
  for (char c : arg) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    // /opt/a$b becomes "/opt/a\$b" here, and desktop_string then doubles the backslash.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string desktop_string(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string desktop_entry_text(std::string_view name, std::string_view target,
                               std::string_view workdir, std::string_view icon) {
  std::string out = "[Desktop Entry]\n";
  out += "Type=Application\n";
  out += "Version=1.0\n";
  out += "Name=" + desktop_string(name) + "\n";
  out += "Comment=" + desktop_string(name) + "\n";
  // The string escapes apply on top of the Exec line's own quoting.
  out += "Exec=" + desktop_string(desktop_exec_arg(target)) + "\n";
  // An empty value leaves its line out.
  if (!workdir.empty()) out += "Path=" + desktop_string(workdir) + "\n";
  if (!icon.empty()) out += "Icon=" + desktop_string(icon) + "\n";
  out += "Terminal=false\n";
  out += "Categories=System;FileTools;FileManager;\n";
  out += "StartupNotify=true\n";
  return out;
}

}  // namespace zelmo::installer
