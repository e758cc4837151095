/*
 * Serves the page's content search: says what can be searched, estimates the work, runs the
 * search, and reports or cancels it. The page's loose option record goes through opt_on and
 * recursive_on, and grep_request joins it with limits from the settings, which are read anew
 * instead of kept. Cancelling works through a global flag rather than a handle, so grep_cancel
 * needs no job name. Exceptions while estimating or searching come back as records with ok false.
 */
#include "app/methods/search.h"

#include <chrono>
#include <exception>
#include <string>

#include "config/settings.h"
#include "files/editor.h"
#include "ocr/grep_ocr.h"
#include "search/grep_estimate.h"
#include "search/grep_exts.h"
#include "search/grep_open.h"
#include "search/grep_progress.h"
#include "web/bind.h"

namespace zelmo {
namespace {

// An option is on when the page sent a true value for it.
bool opt_on(const json& opts, const char* key) {
  if (!opts.is_object()) return false;
  const auto it = opts.find(key);
  if (it == opts.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  // Text is judged by length alone, so "0" and "false" both count as on.
  if (it->is_string()) return !it->get<std::string>().empty();
  // Left here are null, lists and records: null, [] and {} are off, [0] is on.
  return !it->is_null() && !it->empty();
}

// Recursion is left on unless the page sent exactly false: 0 and null keep it.
bool recursive_on(const json& opts) {
  if (!opts.is_object()) return true;
  const auto it = opts.find("recursive");
  return it == opts.end() || !(it->is_boolean() && !it->get<bool>());
}

// The last component of a program path or desktop entry name.
std::string file_name_of(const std::string& path) {
  // Accepts both separators: C:\tools\ed.exe gives ed.exe and /usr/bin/ed gives ed. A path ending
  // in a separator gives empty text.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

json grep_info(const AppContext& ctx) {
  const Settings s = read_ini(ctx).settings;
  std::string editor = file_name_of(editor_exe(ctx, s));
  if (editor.empty()) editor = "notepad.exe";
  // Whether images can be read on this PC, and why not, for the panel to say
  // beside its image option before anyone waits for a search.
  GrepOcr ocr(ctx, s);
  // The reason is asked for only after a failed check, and an empty one is replaced by a general
  // text, so a "no" carries a reason.
  const bool ready = ocr.check();
  std::string why = ready ? "" : ocr.why();
  if (!ready && why.empty()) why = std::string(OCR_UNAVAILABLE);
  return json{{"exts", grep_exts(s)},
              {"image_exts", grep_image_exts(s)},
              {"max", s.grep_max},
              {"editor", editor},
              {"ocr", {{"ready", ready}, {"why", why}}}};
}

json estimate(const AppContext& ctx, const std::string& folder, const json& opts) {
  // Name-only searches get their estimate before the settings or the folder are looked at, so a
  // missing folder does not fail here.
  if (opt_on(opts, "names")) return grep_estimate_names();
  try {
    const Settings s = read_ini(ctx).settings;
    const std::vector<std::string> images =
        opt_on(opts, "images") ? grep_image_exts(s) : std::vector<std::string>{};
    return grep_estimate(ctx, s, folder, recursive_on(opts), grep_exts(s), opt_on(opts, "hidden"),
                         images);
  } catch (const std::exception& e) {
    return json{{"ok", false}, {"message", e.what()}};
  }
}

json grep(const AppContext& ctx, const std::string& folder, const std::string& pattern,
          const json& opts) {
  const auto start = std::chrono::steady_clock::now();
  try {
    const Settings s = read_ini(ctx).settings;
    json answer = grep_folder(ctx, s, grep_request(s, folder, pattern, opts));
    // A refused search keeps its own message and gets neither ms nor a log line; the fields read
    // below are needed only on success.
    if (!answer.value("ok", false)) return answer;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    answer["ms"] = static_cast<std::int64_t>(ms);
    ctx.log("[grep] 「" + pattern + "」" + std::to_string(answer["hits"].size()) + " 件 / " +
            std::to_string(answer["files"].get<std::int64_t>()) + " ファイル（" +
            std::to_string(ms) + "ms） " + answer["folder"].get<std::string>());
    return answer;
  } catch (const std::exception& e) {
    // The exception may have cut the search off midway, so the progress state is ended before the
    // failure is logged and answered.
    grep_progress_stop();
    ctx.log("[grep] 失敗: " + std::string(e.what()) + "\n  at grep(" + folder + ")");
    return json{{"ok", false}, {"message", "検索に失敗しました: " + std::string(e.what())}};
  }
}

}  // namespace

GrepRequest grep_request(const Settings& settings, const std::string& folder,
                         const std::string& pattern, const json& opts) {
  GrepRequest r;
  r.folder = folder;
  r.pattern = pattern;
  r.match_case = opt_on(opts, "case");
  r.regex = opt_on(opts, "regex");
  r.recursive = recursive_on(opts);
  r.show_hidden = opt_on(opts, "hidden");
  r.name_only = opt_on(opts, "names");
  r.exts = grep_exts(settings);
  r.max_hits = settings.grep_max;
  // Megabytes to bytes: a setting of 3 becomes 3145728.
  r.max_bytes = settings.grep_max_mb * 1024 * 1024;
  if (opt_on(opts, "images")) r.img_exts = grep_image_exts(settings);
  return r;
}

void register_search_methods(Bridge& bridge, const AppContext& ctx) {
  // Each method holds its own copy of the context: calls may outlive anything
  // the caller keeps.
  bridge.add("grep_info", bind_method([ctx] { return grep_info(ctx); }));
  bridge.add("grep_estimate", bind_method([ctx](const std::string& folder, const json& opts) {
               return estimate(ctx, folder, opts);
             }));
  bridge.add("grep",
             bind_method([ctx](const std::string& folder, const std::string& pattern,
                               const json& opts) { return grep(ctx, folder, pattern, opts); }));
  bridge.add("grep_progress", bind_method([] { return grep_progress_json(); }));
  // Only raises the flag and answers at once, without waiting for the search to stop.
  bridge.add("grep_cancel", bind_method([] {
               GREP_CANCEL.store(true);
               return true;
             }));
  bridge.add("grep_open",
             bind_method([ctx](const json& hit,
                               const std::string& how) { return grep_open(ctx, hit, how); },
                         json(), std::string("auto")));
}

}  // namespace zelmo
