// Copies of single entries that never leave a partial file under a real name:
// the data goes to a hidden temporary name beside the target, is flushed to the
// disk and its size checked against the source, and only then takes the
// target's name. Called by the paste, merge and move code. Blocking; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelmo {

// Copies the regular file `src` to the free name `target`, keeping its
// modification time and mode (on Windows its attributes, read-only included).
// Throws std::runtime_error with the system's error text; then nothing is left
// at `target` nor under a temporary name. An item that appears at `target`
// meanwhile is never replaced: the copy fails instead.
void copy_file_verified(const std::filesystem::path& src, const std::filesystem::path& target);

// Copies the symbolic link (on Windows the reparse point) `src` as itself to
// the free name `target`; what it points to is neither read nor copied.
// Throws std::runtime_error with the system's error text.
void copy_link(const std::filesystem::path& src, const std::filesystem::path& target);

// The hidden temporary name used while `name` is being made:
// ".{name}.zelmo-part-{token}", with `name` cut at a character boundary so the
// whole stays within the 255 bytes a name may have.
std::string part_name(std::string_view name, std::string_view token);

// A fresh random token for part_name.
std::string part_token();

// The temporary path beside `target` for a fresh token.
std::filesystem::path part_path(const std::filesystem::path& target);

// The failure for an entry that is neither a file, a folder nor a link (a
// device, a pipe, a socket).
extern const char* const UNCOPYABLE_MESSAGE;

// The failure text when a finished copy is not as large as its source.
std::string size_mismatch_text(std::uint64_t copied, std::uint64_t source);

}  // namespace zelmo
