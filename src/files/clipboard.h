// Files on the system clipboard in Explorer's format and, on Linux, the URI
// lists of Files/Nautilus, Thunar and Dolphin; used by the clipboard methods.
// Format functions are pure (any thread); clipboard_* run on the window's thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// What a paste would take: full paths and "copy" or "move".
struct ClipFiles {
  std::vector<std::string> paths;
  std::string mode = "copy";
};

// The four bytes of "Preferred DropEffect": a little-endian DROPEFFECT value,
// MOVE (2) for a cut, COPY | LINK (5) for a copy, as Explorer writes them.
std::array<std::uint8_t, 4> drop_effect_bytes(std::string_view mode);
// The mode from the first byte of "Preferred DropEffect" (nothing when the
// format is missing or empty).
std::string mode_from_drop_effect(std::optional<std::uint8_t> first_byte);

// An absolute POSIX path (text, as path_to_utf8 gives it) as a file URI
// ("file:///..."): every byte of the real name that is not plainly safe in a
// URI path percent-encoded. Nothing for a path that is not absolute, since it
// names no place a URI could point to.
std::optional<std::string> file_uri(std::string_view path);
// The local path of a "file:" URI (no host or "localhost"), decoded, as text
// (bytes that are not UTF-8 become their stand-in characters). Nothing for
// other schemes, remote hosts, broken escapes, an escaped "/" or NUL, or a
// fragment.
std::optional<std::string> path_from_file_uri(std::string_view uri);

// text/uri-list: one URI per line, each ending in CR LF.
std::string uri_list_text(const std::vector<std::string>& paths);
// x-special/gnome-copied-files: "copy" or "cut", then one URI per line.
std::string gnome_copied_files_text(const std::vector<std::string>& paths, std::string_view mode);
// application/x-kde-cutselection: "1" for a cut, "0" for a copy.
std::string kde_cut_selection_text(std::string_view mode);
// The plain-text offer: the paths, one per line.
std::string paths_text(const std::vector<std::string>& paths);

// The local paths of a text/uri-list; comments, blank lines and URIs that
// are not local files are skipped. Lines may end in CR LF or LF.
std::vector<std::string> paths_from_uri_list(std::string_view text);
// What Files/Nautilus or Thunar put there, or nothing when the text does
// not open with "copy" or "cut".
std::optional<ClipFiles> clip_from_gnome_copied_files(std::string_view text);
// What Dolphin (or any program offering only a URI list) put there; the cut
// mark is the content of application/x-kde-cutselection when offered.
ClipFiles clip_from_uri_list(std::string_view uri_list, std::optional<std::string_view> kde_cut);

// The system clipboard. Window's thread only; failures throw
// std::runtime_error with a message for the user.
// Places the files so that they stay after the program ends.
void clipboard_put_files(const std::vector<std::string>& paths, std::string_view mode);
// The files on the clipboard; empty paths and "copy" when it holds none.
ClipFiles clipboard_get_files();
// Empties the clipboard, whoever filled it.
void clipboard_clear();
// Hands what we placed to the desktop's clipboard keeper before the process
// ends, so a copy survives the program; nothing when we own nothing or no
// display is open. Window's thread only; never throws.
void clipboard_keep_at_exit() noexcept;

}  // namespace zelmo
