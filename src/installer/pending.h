// The installer's clean-up of unpack folders that earlier runs could not
// delete (a file in them was still held when they ended): a list of them,
// "_あとで消す.txt" beside the unpack folders, is the only place it looks;
// the temporary folder is never searched. Blocking file I/O; one run at a
// time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo::installer {

// The folder paths of a pending list's text: lines trimmed, empty lines and
// "#" lines left out.
std::vector<std::string> parse_pending(std::string_view text);
// The list's text: its two comment lines, then one folder per line, LF ends.
std::string pending_text(const std::vector<std::string>& folders);

// Removes the folders of the pending list beside `unpack_dir` (this run's own
// unpack folder; empty when the installer does not run from one: then
// nothing happens) that are at least `min_age_minutes` old, keeps those it
// cannot remove yet, adds `unpack_dir`, and writes the list anew. Only the
// list's last 20 entries are looked at. Answers the number removed.
int sweep_temp(const std::filesystem::path& unpack_dir, double min_age_minutes = 1);

}  // namespace zelmo::installer
