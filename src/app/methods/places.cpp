/*
 * Turns the user's folders, the drives and the Trash into JSON records and registers the methods
 * that answer them. The two listings log nothing here, while restoring and emptying write a
 * [trash] line. A restore can take two calls: the first, with `same` empty, may come back with
 * clashes, and the second says in `same` how to treat them.
 */
#include "app/methods/places.h"

#include <exception>

#include "files/drives.h"
#include "files/places.h"
#include "files/trash.h"
#include "web/bind.h"

namespace zelmo {

json places_json() {
  json folders = json::array();
  for (const UserPlace& p : user_places())
    folders.push_back({{"kind", p.kind}, {"name", p.name}, {"path", p.path}});
  json list = json::array();
  // Taken by value because the space figures are added to this copy before it moves into the list.
  for (json d : drives()) {
    const auto space = drive_space(d.value("path", ""));
    d["total"] = space ? json(space->total) : json(nullptr);
    d["free"] = space ? json(space->free) : json(nullptr);
    list.push_back(std::move(d));
  }
  return {{"folders", folders}, {"drives", list}};
}

json trash_list_json() {
  json items = json::array();
  try {
    for (const TrashItem& t : list_trash()) {
      items.push_back({{"id", t.id},
                       {"name", t.name},
                       {"orig_path", t.orig_path},
                       {"deleted", t.deleted ? json(*t.deleted) : json(nullptr)},
                       {"dir", t.dir},
                       {"size", t.size ? json(*t.size) : json(nullptr)}});
    }
  } catch (const std::exception& e) {
    // Drops the rows collected before the failure, so the page does not get half a list beside an
    // error.
    return {{"items", json::array()}, {"error", e.what()}};
  }
  return {{"items", items}, {"error", ""}};
}

json trash_restore_json(const AppContext& ctx, const std::vector<std::string>& ids,
                        const std::string& same) {
  const RestoreReport r = restore_from_trash(ids, same);
  // A call that only reports clashes is not logged: `same` empty with one clash writes nothing,
  // while the follow-up with `same` set logs its count.
  if (r.clashes.empty() || !same.empty()) {
    std::string line = "[trash] " + std::to_string(r.done) + "件を元に戻しました";
    if (!r.errors.empty()) line += " 失敗 " + std::to_string(r.errors.size()) + "件";
    ctx.log(line);
  }
  return {{"done", r.done}, {"errors", r.errors}, {"placed", r.placed}, {"clashes", r.clashes}};
}

std::string trash_empty_answer(const AppContext& ctx) {
  const std::string answer = empty_trash();
  ctx.log(answer.empty() ? "[trash] ごみ箱を空にしました" : "[trash] " + answer);
  return answer;
}

void register_place_methods(Bridge& bridge, const AppContext& ctx) {
  bridge.add("places", bind_method([] { return places_json(); }));
  bridge.add("trash_list", bind_method([] { return trash_list_json(); }));
  // Without `same` a restore stops at the first look when a name is taken.
  bridge.add("trash_restore",
             bind_method([ctx](const std::vector<std::string>& ids, const std::string& same) {
               return trash_restore_json(ctx, ids, same);
             }));
  bridge.add("trash_empty", bind_method([ctx] { return trash_empty_answer(ctx); }));
}

}  // namespace zelmo
