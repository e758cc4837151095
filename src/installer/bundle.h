// The installer's bundle: the files it carries (its page, app_version.txt and
// the payload folder) as a gzip-compressed tar archive appended to its own
// executable, followed by a trailer that says where the archive starts. The
// build writes it with pack_bundle; at start the installer unpacks it into a
// fresh folder of its own under the temporary folder. Blocking file I/O;
// any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelmo::installer {

class BundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `out`: the program `stub` followed by every file and folder under
// `folder` (names relative to it, modes and modification times kept) and the
// trailer. Throws BundleError; a failure leaves no file at `out`.
void pack_bundle(const std::filesystem::path& stub, const std::filesystem::path& folder,
                 const std::filesystem::path& out);

// Where the archive sits inside `exe`: its offset and size, or nothing when
// the file carries no bundle.
struct BundleSpan {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};
std::optional<BundleSpan> find_bundle(const std::filesystem::path& exe);

// Unpacks the bundle of `exe` into the existing empty folder `dest`. Entries
// that would land outside `dest` (absolute names, "..") and anything but
// files and folders are refused. Throws BundleError; answers false when
// `exe` carries no bundle.
bool unpack_bundle(const std::filesystem::path& exe, const std::filesystem::path& dest);

// An entry's name as the archive holds it: the UTF-8 name with every byte
// outside printable ASCII (and "%") written as %XX, so that no locale or code
// page of libarchive's ever converts it; and back (nothing when it is not
// such a name).
std::string bundle_name(std::string_view utf8);
std::optional<std::string> name_of_bundle(std::string_view stored);

// A fresh, empty folder of this run's own in the user's temporary folder.
std::filesystem::path make_unpack_folder();

}  // namespace zelmo::installer
