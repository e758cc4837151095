// The paste operations' answers as JSON values, so the tests compare them
// with the page's shapes in one line. Test-only.
#pragma once

#include <string>
#include <vector>

#include "common/json.h"
#include "files/file_ops.h"

namespace zelmo::testing {

inline json pasted(const AppContext& ctx, const std::vector<std::string>& paths,
                   const std::string& dest, const std::string& mode, const std::string& same) {
  const PasteReport r = paste(ctx, paths, dest, mode, same);
  return json{{"done", r.done}, {"errors", r.errors}};
}

inline json conflicts(const std::vector<std::string>& paths, const std::string& dest) {
  return json(paste_conflicts(paths, dest));
}

}  // namespace zelmo::testing
