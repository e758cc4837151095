// Folder-size results as one comparable, printable value for the tests:
// everything but the time taken. Test-only.
#pragma once

#include <cstdint>
#include <tuple>

#include "files/folder_size.h"

namespace zelmo::testing {

using Counts =
    std::tuple<std::uint64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, bool>;

inline Counts counts(const FolderSize& r) {
  return {r.size, r.files, r.dirs, r.cloud, r.errors, r.partial};
}

inline Counts want(std::uint64_t size, int files, int dirs, int errors) {
  return {size, files, dirs, 0, errors, false};
}

}  // namespace zelmo::testing
