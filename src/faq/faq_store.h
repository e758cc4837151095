// The FAQ store: questions and answers in one table of an SQLite database
// (faq.db beside the program by default), listed, saved, deleted and moved by
// free functions that each open the database, work in one transaction and
// close it again; and the initial FAQ (初期FAQ.md) put in once, when the
// store has never been seeded. The settings are written by setup at start-up
// and read by every call under a lock; calls may come from any thread at
// once, SQLite's file locks ordering the writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "faq/sqlite_db.h"

namespace zelmo::faq {

// The settings setup may change; an empty text leaves a setting as it was.
struct SetupArgs {
  std::string app;
  std::string version;
  std::string db_path;    // empty: faq.db in the program folder
  std::string table;      // empty: "faq"
  std::string seed_path;  // empty: 初期FAQ.md; "なし", "none", "0"…: no seed
  std::string image_dir;  // empty: the database file's folder
  std::string here;       // the program folder
  std::string bundle;     // the resource folder
  std::function<void(std::string_view)> log;  // replaced only when given
};

// {app, version, db, ui, image_dir}.
json setup(const SetupArgs& args);

std::filesystem::path db_file();
// An open connection with the schema in place.
std::unique_ptr<SqliteDb> connect();

// {ok, items, categories, total, hit, app, image_base}.
json list_items(std::string_view q = "", std::string_view category = "");
// {ok, id, message} or {ok: false, message}. Throws on a database error or
// an id that is not a number.
json save(const json& item);
// {ok, count, message} or {ok: false, message}. ("delete" is a C++ word.)
json delete_items(const json& ids);
// {ok}: one step up for a negative delta, down otherwise.
json move(const json& fid, const json& delta);

std::optional<std::filesystem::path> seed_file();
// The entries put in; 0 when nothing was done or seeding failed.
std::int64_t seed_if_new();

// Local time to the second, as 2026-11-02T12:35:59.
std::string now_s();

// The entry table's name, quoted for statements.
std::string table_identifier();

// The folder relative picture paths in answers count from.
std::filesystem::path image_base();
// The application name of the settings.
std::string app_name();
// Writes "[faq] {line}" to the log function, if any; never fails.
void log_line(std::string_view line);

// Back to the defaults, for tests.
void reset_settings();

}  // namespace zelmo::faq
