#include "app/methods/files.h"

#include <optional>
#include <string>
#include <vector>

#include "app/methods/file_progress.h"
#include "files/delete_permanently.h"
#include "web/bind.h"

namespace zelmo {
namespace {

// The page sends a truth value (or 0/1); anything else means the setting.
std::optional<bool> show_hidden_wish(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return std::nullopt;
}

}  // namespace

json item_record(const DirEntry& e) {
  const bool pinned = (e.attributes & FA_PINNED) != 0;
  json r;
  r["name"] = e.name;
  r["dir"] = e.is_dir;
  r["size"] = (e.ok && !e.is_dir && !e.dangling) ? json(e.size) : json(nullptr);
  r["mtime"] = e.ok ? json(e.mtime) : json(nullptr);
  // A pinned file is kept on the disk even when the cloud bits say otherwise.
  r["cloud"] = (e.attributes & CLOUD_MASK) != 0 && !pinned;
  r["pinned"] = pinned;
  r["hidden"] = (e.attributes & FA_HIDDEN) != 0;
  r["link"] = e.link;
  return r;
}

json listing_json(const DirListing& listing) {
  const Status& status = listing.status;
  if (status.kind == Status::Kind::invalid) return json{{"error", status.text}};
  json r{{"path", listing.path}};
  if (!status.ok()) {
    if (status.kind == Status::Kind::timed_out || status.kind == Status::Kind::busy)
      r["timeout"] = true;
    if (status.kind == Status::Kind::busy) r["still"] = true;
    r["error"] = status.text;
    return r;
  }
  json items = json::array();
  for (const DirEntry& e : listing.entries) items.push_back(item_record(e));
  r["parent"] = listing.parent;
  r["items"] = std::move(items);
  r["ms"] = listing.ms;
  return r;
}

json folder_size_json(const FolderSize& size) {
  json r;
  r["size"] = size.size;
  r["files"] = size.files;
  r["dirs"] = size.dirs;
  r["cloud"] = size.cloud;
  r["errors"] = size.errors;
  r["partial"] = size.partial;
  r["sec"] = size.sec;
  return r;
}

json paste_report_json(const PasteReport& report) {
  json r{{"done", report.done}, {"errors", report.errors}, {"placed", report.placed}};
  if (report.cancelled) r["cancelled"] = true;
  return r;
}

void register_file_methods(Bridge& bridge, const AppContext& ctx,
                           const std::shared_ptr<PendingReads>& pending) {
  // Each method holds its own copy of the context: calls may outlive anything
  // the caller keeps.
  bridge.add("list_dir",
             bind_method([ctx, pending](const std::string& path, const json& show_hidden) {
               return listing_json(list_dir(ctx, *pending, path, show_hidden_wish(show_hidden)));
             }));
  bridge.add("get_folder_size", bind_method([ctx](const std::string& path) {
               return folder_size_json(get_folder_size(ctx, path));
             }));
  bridge.add("make_folder", bind_method(make_folder));
  bridge.add("rename", bind_method(rename_item));
  // The page also sends the paste mode, which does not change what is in the way.
  bridge.add("paste_conflicts",
             bind_method([](const std::vector<std::string>& paths, const std::string& dest,
                            const json& /*mode*/) { return paste_conflicts(paths, dest); }));
  // `op`, when the page sends one, names the operation for op_progress and
  // op_cancel.
  bridge.add("paste",
             bind_method(
                 [ctx](const std::vector<std::string>& paths, const std::string& dest,
                       const std::string& mode, const std::string& same, const std::string& op) {
                   return run_as_operation(ctx, op, paths, [&] {
                     return paste_report_json(paste(ctx, paths, dest, mode, same));
                   });
                 },
                 "copy", "rename", ""));
  bridge.add("delete", bind_method(
                           [ctx](const std::vector<std::string>& paths, const std::string& op) {
                             return run_as_operation(ctx, op, paths, [&] {
                               return json(delete_items(ctx, paths).text);
                             });
                           },
                           ""));
  bridge.add("delete_permanently", bind_method([ctx](const std::vector<std::string>& paths) {
               return delete_permanently(ctx, paths);
             }));
}

}  // namespace zelmo
