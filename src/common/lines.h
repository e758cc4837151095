// Line splitting for the program's line-oriented text files.
// Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// Splits text into lines at CR LF, LF or CR, without the line ends. A final
// line end does not start another (empty) line; "" gives no lines.
std::vector<std::string> split_lines(std::string_view text);

// True when the text holds at least one CR LF.
bool uses_crlf(std::string_view text);

// The lines joined by `eol`, each line (the last included) ending with it.
std::string join_lines(const std::vector<std::string>& lines, std::string_view eol);

}  // namespace zelmo
