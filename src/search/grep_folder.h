// One search of a folder tree: content mode (text files, workbooks, PDF
// files and images, each through its reader) or name mode, answered as the
// result record the page shows. Runs the whole search on the calling thread;
// keeps the program-wide progress record and reads the cancel flag between
// files (grep_progress.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "config/settings.h"
#include "ocr/grep_ocr.h"

namespace zelmo {

// Cut of a hit's text, in characters (code points).
inline constexpr std::size_t HIT_TEXT_MAX = 1000;

struct GrepRequest {
  std::string folder;  // as the page shows it; expanded here
  std::string pattern;
  bool match_case = false;
  bool regex = false;
  bool recursive = true;
  std::vector<std::string> exts;  // content extensions; empty: the built-in list
  std::int64_t max_hits = 2000;
  std::int64_t max_bytes = 20971520;
  bool show_hidden = false;
  bool name_only = false;
  std::vector<std::string> img_exts;  // empty: no images
  OcrImport ocr;                      // empty: the program's own recognition
};

// The result record ({ok, folder, hits, files, matched_files, skipped,
// truncated, cancelled, exts, ocr_new}), or {ok: false, message} for a folder
// that does not exist, an empty pattern or an expression that does not
// compile. `settings` serve the image recognition. Throws std::runtime_error
// for anything else (a folder that cannot be listed when not recursive).
json grep_folder(const AppContext& ctx, const Settings& settings, const GrepRequest& request);

// The folder as searched: expanded, absolute and normalised (UTF-8); "" when
// it is empty or not an existing folder.
std::string grep_root(const AppContext& ctx, const std::string& folder);

// "フォルダが見つかりません: " and the path.
json folder_missing(const std::string& expanded);

}  // namespace zelmo
