/*
 * Lets the page follow and cancel a long file operation by its id, and describes the name clashes
 * of a paste beforehand. run_as_operation keeps a progress record under the id while the work runs
 * and has the total counted in the background; op_progress and op_cancel reach the same record
 * through that id from other calls. Once the work has ended the record is forgotten.
 */
#include "app/methods/file_progress.h"

#include <cmath>
#include <filesystem>

#include "common/file_io.h"
#include "common/paths.h"
#include "config/settings.h"
#include "files/file_entry.h"
#include "files/file_ops.h"
#include "files/file_times.h"
#include "web/bind.h"

namespace zelmo {
namespace {

double one_decimal(double x) { return std::round(x * 10.0) / 10.0; }

// Describes one side of a clash, or gives null when nothing is there. The size stays null for
// anything but a plain file, and size or time is null when it cannot be read.
json side(const std::filesystem::path& p) {
  std::error_code ec;
  const EntryKind kind = entry_kind(p, ec);
  if (kind == EntryKind::missing) return nullptr;
  const bool dir = kind == EntryKind::folder;
  json size = nullptr;
  if (kind == EntryKind::file) {
    const std::uintmax_t n = std::filesystem::file_size(p, ec);
    if (!ec) size = static_cast<std::uint64_t>(n);
  }
  json mtime = nullptr;
  if (const auto t = modification_time(p)) mtime = static_cast<double>(t->ns) / 1e9;
  return json{{"dir", dir}, {"size", size}, {"mtime", mtime}};
}

}  // namespace

json op_progress_json(const OpSnapshot& s) {
  json rest = nullptr;
  // Estimates the seconds left from the average speed so far: 300 of 400 bytes in 6 s leave 100 *
  // 6 / 300 = 2.0. Without a total, or before the first byte, there is no estimate.
  if (s.bytes_total && s.bytes_done > 0 && s.elapsed > 0) {
    // More bytes may be done than were counted; the unsigned difference would then wrap to a huge
    // number, so 0 is used.
    const double left =
        static_cast<double>(*s.bytes_total > s.bytes_done ? *s.bytes_total - s.bytes_done : 0);
    rest = one_decimal(left * s.elapsed / static_cast<double>(s.bytes_done));
  }
  return json{{"running", s.running},
              {"cancelled", s.cancelled},
              {"bytes_done", s.bytes_done},
              {"bytes_total", s.bytes_total ? json(*s.bytes_total) : json(nullptr)},
              {"items_done", s.items_done},
              {"items_total", s.items_total ? json(*s.items_total) : json(nullptr)},
              {"current", s.current},
              {"elapsed", one_decimal(s.elapsed)},
              {"rest", rest}};
}

json run_as_operation(const AppContext& ctx, const std::string& id,
                      const std::vector<std::string>& paths, const std::function<json()>& work) {
  if (id.empty()) return work();
  const std::shared_ptr<OpProgress> op = op_record(id);
  // A destructor does the ending, so it also happens when work() throws.
  struct Ending {
    const std::string& id;
    OpProgress& op;
    ~Ending() {
      op.finish();
      op_forget(id);
    }
  } ending{id, *op};
  // The count may not outlast what a folder listing is given on a slow share.
  count_bytes_in_background(op, paths, static_cast<double>(read_ini(ctx).settings.timeout_sec));
  // Declared after the ending, so it is destroyed first and the record is finished only then.
  OpScope scope(op);
  return work();
}

json paste_clashes(const std::vector<std::string>& paths, const std::string& dest) {
  const PathStyle style = NATIVE_PATH_STYLE;
  // paste_conflicts returns bare names; the loop finds the full source paths again, in their given
  // order. Two sources with the same clashing name get a row each.
  const std::vector<std::string> names = paste_conflicts(paths, dest);
  json out = json::array();
  for (const std::string& item : paths) {
    const std::string name = base_name(item, style);
    bool clash = false;
    for (const std::string& n : names) clash = clash || n == name;
    if (!clash) continue;
    out.push_back(json{{"name", name},
                       {"src", side(path_from_utf8(item))},
                       {"dst", side(path_from_utf8(join_path(dest, name, style)))}});
  }
  return out;
}

void register_file_progress_methods(Bridge& bridge, const AppContext& /*ctx*/) {
  bridge.add("op_progress", bind_method([](const std::string& id) {
               const std::shared_ptr<OpProgress> op = op_find(id);
               // An id without a record is answered as not running, not as an error.
               return op ? op_progress_json(op->snapshot()) : json{{"running", false}};
             }));
  // A cancel that arrives before its operation has started is kept for it.
  bridge.add("op_cancel", bind_method([](const std::string& id) {
               // An empty id names no operation, as run_as_operation keeps no record for one.
               if (id.empty()) return false;
               op_record(id)->cancel();
               return true;
             }));
  bridge.add("paste_clashes", bind_method(paste_clashes));
}

}  // namespace zelmo
