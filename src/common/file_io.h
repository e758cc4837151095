// Whole-file reading and writing for user data and the program's own files.
// Every write of user data goes through write_file_atomic, so a crash or a full
// disk never leaves a half-written settings or list file behind.
// Blocking file-system calls; safe from any thread (no shared state).
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelmo {

// A failed file operation. `what()` is the system's error text with the path;
// `access_denied` is set for the kinds a user can cure by closing another
// program or getting rights (access denied, sharing or lock violation,
// read-only medium, file busy).
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& text, bool access_denied)
      : std::runtime_error(text), access_denied_(access_denied) {}
  bool access_denied() const { return access_denied_; }

 private:
  bool access_denied_;
};

// The bytes of a file; nothing when it does not exist; FileError otherwise.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Replaces the file's content in one step: writes a temporary file beside the
// target, flushes it to disk and renames it over the target. The file keeps
// its permissions and owner; a symbolic link is written through to its target
// and stays a link. A read-only file (no write bit; the read-only attribute on
// Windows) is refused as access denied, whoever runs the program. On failure
// the old content is untouched and FileError is thrown.
void write_file_atomic(const std::filesystem::path& requested, std::string_view bytes);

// Appends the bytes with a single write, creating the file when needed, so
// lines appended by concurrent threads or processes never interleave.
// FileError on failure.
void append_file(const std::filesystem::path& path, std::string_view bytes);

// Appends the bytes with a single write, creating the file when needed, so
// entries appended by concurrent threads or processes never interleave.
// Answers false on failure, without any report.
bool append_whole(const std::filesystem::path& path, std::string_view bytes) noexcept;

// The file a chain of symbolic links ends at (the path itself when it is no
// link), so a replacement goes to that file and the links keep pointing at it.
std::filesystem::path resolve_links(std::filesystem::path path);

// Text <-> path: the one place where the page's and the log's text becomes
// a name the system knows and back. On Linux a name may hold any bytes; those
// that are not UTF-8 travel as private-use characters (os_names.h), so every
// name can be listed and handed back unchanged. Windows names are UTF-16.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace zelmo
