/*
 * Keeps the FAQ entries in a SQLite table, together with the settings that say where that table
 * and its companion files are. setup merges values into one process-wide Settings object behind a
 * mutex; the store operations work from a copy of it and open a connection of their own, so they
 * share no database handle. Opening also creates the folder, tables and index where needed.
 * Changes are made inside a transaction and logged, if at all, after the commit. Entries are
 * ordered by sort and then id, and seed_if_new fills a new store from a Markdown file.
 */
#include "faq/faq_store.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/app_context.h"
#include "common/clock.h"
#include "common/environment.h"
#include "common/error_text.h"
#include "common/file_io.h"
#include "common/text.h"
#include "config/expand.h"
#include "faq/faq_text.h"

namespace zelmo::faq {
namespace {

namespace fs = std::filesystem;

struct Settings {
  std::string app, version, db_path, table = "faq", seed_path, image_dir, here, bundle;
  std::function<void(std::string_view)> log;
};

// A static inside a function is built on first use, and safely so between threads, so the lock
// exists however early a caller arrives.
std::mutex& settings_lock() {
  static std::mutex lock;
  return lock;
}
// Hold settings_lock for as long as the reference is used; code that only reads takes the copy
// from settings() instead.
Settings& settings_ref() {
  static Settings settings;
  return settings;
}
// Working from a copy means the mutex is not held during database work or the log callback, and
// one operation sees the same settings from start to end.
Settings settings() {
  const std::lock_guard<std::mutex> hold(settings_lock());
  return settings_ref();
}

// "~" at the start and %NAME%, $NAME, ${NAME} anywhere, each time a path is used.
std::string expand_path(std::string_view path) {
  std::string s = trim(path);
  if (!s.empty() && s[0] == '~' && (s.size() == 1 || s[1] == '/' || s[1] == '\\')) {
    const std::string home = profile_folder();
    // If the home folder is unknown, the "~" is left in the path.
    if (!home.empty()) s = home + s.substr(1);
  }
  return expand_variables(s);
}

fs::path here_of(const Settings& s) {
  return s.here.empty() ? executable_folder() : path_from_utf8(s.here);
}

// A configured folder wins, then "_internal" in the program folder if it exists, then the program
// folder itself.
fs::path bundle_of(const Settings& s) {
  if (!s.bundle.empty()) return path_from_utf8(s.bundle);
  const fs::path inside = here_of(s) / "_internal";
  std::error_code ec;
  return fs::is_directory(inside, ec) ? inside : here_of(s);
}

// A shipped file: the program folder first, then the resource folder.
std::optional<fs::path> find_file(const Settings& s, std::string_view name) {
  std::vector<fs::path> dirs{here_of(s)};
  const fs::path bundle = bundle_of(s);
  std::error_code ec;
  // When both names lead to the same folder it is searched once. If the comparison fails, for
  // instance because one does not exist, the second is simply tried as well.
  if (!fs::equivalent(bundle, dirs.front(), ec)) dirs.push_back(bundle);
  for (const fs::path& dir : dirs) {
    const fs::path file = dir / path_from_utf8(name);
    if (fs::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

fs::path db_file_of(const Settings& s) {
  const std::string path = expand_path(s.db_path);
  if (path.empty()) return here_of(s) / "faq.db";
  const fs::path p = path_from_utf8(path);
  // A bare file name lies in the program folder, not wherever the program was started.
  return p.is_absolute() ? p : here_of(s) / p;
}

struct Names {
  std::string table, meta, index;
};

// The suffixes are added before quoting, so each result is one complete identifier even if the
// table name contains blanks. Callers put these into SQL as they are, since identifiers cannot be
// bound as parameters.
Names names_of(const Settings& s) {
  const std::string t = s.table.empty() ? "faq" : s.table;
  return {quote_identifier(t), quote_identifier(t + "_meta"),
          quote_identifier("ix_" + t + "_sort")};
}

// The caller owns the connection, and a folder that cannot be created is reported by exception.
std::unique_ptr<SqliteDb> open(const Settings& s) {
  const fs::path file = db_file_of(s);
  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // An error from create_directories matters only if the folder is not there afterwards.
    if (ec && !fs::is_directory(file.parent_path()))
      throw std::runtime_error(system_error_text(ec) + ": " + path_to_utf8(file.parent_path()));
  }
  auto db = std::make_unique<SqliteDb>(file);
  const Names n = names_of(s);
  // IF NOT EXISTS lets this run on every open without touching existing data. AUTOINCREMENT keeps
  // the id of a deleted entry from being given to a new one, and the index matches the ORDER BY
  // sort, id used for listing and moving.
  db->exec("CREATE TABLE IF NOT EXISTS " + n.table +
           " (id INTEGER PRIMARY KEY AUTOINCREMENT, question TEXT NOT NULL,"
           " answer TEXT NOT NULL DEFAULT '', category TEXT NOT NULL DEFAULT '',"
           " sort INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL,"
           " updated_at TEXT NOT NULL);"
           "CREATE INDEX IF NOT EXISTS " +
           n.index + " ON " + n.table + "(sort, id);" + "CREATE TABLE IF NOT EXISTS " + n.meta +
           " (k TEXT PRIMARY KEY, v TEXT);");
  return db;
}

void write_log(const Settings& s, std::string_view line) {
  if (!s.log) return;
  // An exception from the callback is dropped, because by then the change has usually been
  // committed and must not look failed.
  try {
    s.log("[faq] " + std::string(line));
  } catch (...) {
  }
}

// The first `n` characters (code points) of a text.
std::string first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // Advancing by whole decoded characters keeps the cut from splitting a multi-byte one.
  for (std::size_t count = 0; i < text.size() && count < n; ++count)
    i += decode_utf8_at(text, i).size;
  return std::string(text.substr(0, i));
}

// Missing and null fields, and an item that is no object, read as "". Other types become their
// JSON text, so the number 12 gives "12".
std::string field(const json& item, const char* key) {
  if (!item.is_object()) return "";
  const auto it = item.find(key);
  if (it == item.end() || it->is_null()) return "";
  if (it->is_string()) return trim(it->get<std::string>());
  return trim(it->dump());
}

// An id as the page may send it: a number or its text. Anything else is an
// error the caller sees.
std::int64_t id_of(const json& v) {
  // 12, 12.0, "12" and " 12 " all give 12, and true gives 1; 1.5 and "12a" end in the exception.
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())
    return static_cast<std::int64_t>(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) {
    const std::string t = trim(v.get<std::string>());
    std::size_t used = 0;
    try {
      const long long n = std::stoll(t, &used);
      // stoll stops at the first character that is no digit, so the whole text has to be used up
      // for the number to count.
      if (used == t.size()) return n;
    } catch (const std::exception&) {
    }
  }
  throw std::runtime_error("番号ではありません: " + v.dump());
}

// An id given, as save reads it: not missing, null, false, empty or 0.
bool has_id(const json& item) {
  if (!item.is_object()) return false;
  const auto it = item.find("id");
  if (it == item.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return !it->get<std::string>().empty();
  // A non-empty array or object counts as given too, so id_of rejects it instead of a new entry
  // being made.
  return !it->empty();
}

json row_of(const SqliteStatement& st) {
  return {{"id", st.integer(0)},     {"question", st.text(1)}, {"answer", st.text(2)},
          {"category", st.text(3)},  {"sort", st.integer(4)},  {"created_at", st.text(5)},
          {"updated_at", st.text(6)}};
}

// row_of reads these by position, so both must change together.
constexpr const char* COLUMNS = "id, question, answer, category, sort, created_at, updated_at";

// The spellings are compared exactly after trimming; any other text is taken as a path by
// seed_file.
bool seed_switched_off(const std::string& value) {
  const std::string v = trim(value);
  return v == "なし" || v == "無し" || v == "none" || v == "None" || v == "0";
}

// Without image_dir, pictures are looked up beside the database, so a moved database folder takes
// its images with it.
fs::path image_base_of(const Settings& s) {
  const std::string dir = expand_path(s.image_dir);
  if (!dir.empty()) return path_from_utf8(dir);
  const fs::path db = db_file_of(s);
  return db.has_parent_path() ? db.parent_path() : here_of(s);
}

}  // namespace

// Can be called again with only some values: empty ones leave the earlier setting alone. Clearing
// a setting therefore takes reset_settings.
json setup(const SetupArgs& args) {
  {
    // The block releases the lock before settings() takes it again below; std::mutex is not
    // recursive, so holding it would hang.
    const std::lock_guard<std::mutex> hold(settings_lock());
    Settings& s = settings_ref();
    auto take = [](std::string& setting, const std::string& value) {
      if (!value.empty()) setting = value;
    };
    take(s.app, args.app);
    take(s.version, args.version);
    take(s.db_path, args.db_path);
    take(s.table, args.table);
    take(s.seed_path, args.seed_path);
    take(s.image_dir, args.image_dir);
    take(s.here, args.here);
    take(s.bundle, args.bundle);
    if (args.log) s.log = args.log;
  }
  const Settings s = settings();
  // The page is looked up on each call, and "ui" is empty when neither folder has it.
  const std::optional<fs::path> ui = find_file(s, "faq_ui.html");
  return {{"app", s.app},
          {"version", s.version},
          {"db", path_to_utf8(db_file_of(s))},
          {"ui", ui ? path_to_utf8(*ui) : ""},
          {"image_dir", path_to_utf8(image_base_of(s))}};
}

void reset_settings() {
  const std::lock_guard<std::mutex> hold(settings_lock());
  settings_ref() = Settings{};
}

fs::path db_file() { return db_file_of(settings()); }

std::unique_ptr<SqliteDb> connect() { return open(settings()); }

std::string now_s() { return local_time_text("%Y-%m-%dT%H:%M:%S"); }

fs::path image_base() { return image_base_of(settings()); }

std::string app_name() { return settings().app; }

// Already quoted, ready to be put into SQL.
std::string table_identifier() { return names_of(settings()).table; }

void log_line(std::string_view line) { write_log(settings(), line); }

// The filters narrow the items and hit only; categories and total still describe the whole table,
// so a page can offer every category while one is selected.
json list_items(std::string_view q_in, std::string_view category_in) {
  const Settings s = settings();
  const std::string q = trim(q_in);
  const std::string category = trim(category_in);
  auto db = open(s);
  const Names n = names_of(s);
  std::string sql = std::string("SELECT ") + COLUMNS + " FROM " + n.table;
  std::vector<std::string> where;
  // The parameters are numbered so that ?2 stays the category whether or not a search text is
  // given, and ?1 is bound once for three columns.
  if (!q.empty()) where.push_back("(question LIKE ?1 OR answer LIKE ?1 OR category LIKE ?1)");
  if (!category.empty()) where.push_back("category = ?2");
  for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
  sql += " ORDER BY sort, id";
  SqliteStatement st = db->prepare(sql);
  if (!q.empty()) st.bind(1, "%" + q + "%");
  if (!category.empty()) st.bind(2, category);
  json items = json::array();
  while (st.step()) items.push_back(row_of(st));

  json categories = json::array();
  SqliteStatement cats = db->prepare("SELECT DISTINCT category FROM " + n.table +
                                     " WHERE category <> '' ORDER BY category");
  while (cats.step()) categories.push_back(cats.text(0));
  SqliteStatement count = db->prepare("SELECT COUNT(*) FROM " + n.table);
  const std::int64_t total = count.step() ? count.integer(0) : 0;
  // Taken before items is moved into the result, after which its size could no longer be relied
  // on.
  const std::size_t hit = items.size();
  return {{"ok", true},
          {"items", std::move(items)},
          {"categories", std::move(categories)},
          {"total", total},
          {"hit", hit},
          {"app", s.app},
          {"image_base", path_to_utf8(image_base_of(s))}};
}

// An update leaves sort and created_at alone, so the entry keeps its place and its first date.
json save(const json& item) {
  const Settings s = settings();
  const std::string question = field(item, "question");
  const std::string answer = field(item, "answer");
  const std::string category = field(item, "category");
  if (question.empty()) return {{"ok", false}, {"message", "質問を書いてください"}};
  const bool update = has_id(item);
  // An id that is no number throws here, before the database is opened.
  const std::int64_t given = update ? id_of(item["id"]) : 0;

  auto db = open(s);
  const Names n = names_of(s);
  SqliteTransaction tx(*db);
  const std::string now = now_s();
  std::int64_t id = given;
  std::string message;
  if (update) {
    db->prepare("UPDATE " + n.table +
                " SET question = ?1, answer = ?2, category = ?3, updated_at = ?4 WHERE id = ?5")
        .bind(1, question)
        .bind(2, answer)
        .bind(3, category)
        .bind(4, now)
        .bind(5, given)
        .run();
    message = "書き換えました";
  } else {
    // A new entry goes last: one more than the highest sort, or 1 in an empty table, where
    // COALESCE turns the missing maximum into 0. ?4 is used twice, so both times start out equal.
    db->prepare("INSERT INTO " + n.table +
                " (question, answer, category, sort, created_at, updated_at) VALUES"
                " (?1, ?2, ?3, (SELECT COALESCE(MAX(sort), 0) + 1 FROM " +
                n.table + "), ?4, ?4)")
        .bind(1, question)
        .bind(2, answer)
        .bind(3, category)
        .bind(4, now)
        .run();
    // Has to be asked on the connection that made the insert, as SQLite keeps this value per
    // connection.
    id = db->last_insert_id();
    message = "登録しました";
  }
  tx.commit();
  write_log(s, message + ": " + first_chars(question, 40));
  return {{"ok", true}, {"id", id}, {"message", message}};
}

// Takes one id or an array of them; null and an empty array are refused with a message. All ids
// are converted before the database is opened, so one bad id throws and nothing is deleted.
json delete_items(const json& ids_in) {
  const Settings s = settings();
  std::vector<std::int64_t> ids;
  if (ids_in.is_array()) {
    for (const json& v : ids_in) ids.push_back(id_of(v));
  } else if (!ids_in.is_null()) {
    ids.push_back(id_of(ids_in));
  }
  if (ids.empty()) return {{"ok", false}, {"message", "選ばれていません"}};
  auto db = open(s);
  SqliteTransaction tx(*db);
  SqliteStatement st = db->prepare("DELETE FROM " + names_of(s).table + " WHERE id = ?1");
  for (const std::int64_t id : ids) {
    st.bind(1, id).run();
    // The statement is prepared once and has to be reset before it can be bound to the next id.
    st.reset();
  }
  tx.commit();
  const std::string count = std::to_string(ids.size());
  write_log(s, "削除: " + count + "件");
  return {{"ok", true}, {"count", ids.size()}, {"message", count + "件を消しました"}};
}

// Only the sign of delta counts: -3 moves the entry up by one place, just like -1. Unlike save, a
// bad id or delta gives ok: false rather than an exception.
json move(const json& fid, const json& delta) {
  const Settings s = settings();
  double step = 0;
  if (delta.is_number()) {
    step = delta.get<double>();
  } else if (delta.is_string()) {
    try {
      std::size_t used = 0;
      const std::string t = trim(delta.get<std::string>());
      step = std::stod(t, &used);
      // stod would accept "1x" as 1, so leftover characters are refused.
      if (used != t.size()) return {{"ok", false}};
    } catch (const std::exception&) {
      return {{"ok", false}};
    }
  } else {
    return {{"ok", false}};
  }
  std::int64_t id = 0;
  try {
    id = id_of(fid);
  } catch (const std::runtime_error&) {
    return {{"ok", false}};
  }

  auto db = open(s);
  const Names n = names_of(s);
  // Reading the order and writing it back belong to one transaction, so the numbers written rest
  // on the order that was read. The early returns below commit nothing.
  SqliteTransaction tx(*db);
  std::vector<std::int64_t> order;
  SqliteStatement list = db->prepare("SELECT id FROM " + n.table + " ORDER BY sort, id");
  while (list.step()) order.push_back(list.integer(0));
  const auto at = std::find(order.begin(), order.end(), id);
  if (at == order.end()) return {{"ok", false}};
  const std::size_t i = static_cast<std::size_t>(at - order.begin());
  const bool up = step < 0;
  // The first entry cannot go up nor the last one down.
  if ((up && i == 0) || (!up && i + 1 == order.size())) return {{"ok", false}};
  std::swap(order[i], order[up ? i - 1 : i + 1]);
  // Every entry is numbered anew, because exchanging two equal sort values would change nothing.
  // With ids 5, 7, 9, moving 9 up writes 5 as 1, 9 as 2 and 7 as 3.
  SqliteStatement renumber = db->prepare("UPDATE " + n.table + " SET sort = ?1 WHERE id = ?2");
  for (std::size_t k = 0; k < order.size(); ++k) {
    renumber.bind(1, static_cast<std::int64_t>(k + 1)).bind(2, order[k]).run();
    renumber.reset();
  }
  tx.commit();
  return {{"ok", true}};
}

std::optional<fs::path> seed_file() {
  const Settings s = settings();
  const std::string value = trim(s.seed_path);
  if (seed_switched_off(value)) return std::nullopt;
  if (!value.empty()) {
    const fs::path p = path_from_utf8(expand_path(value));
    std::error_code ec;
    // A configured file that does not exist means no seed; the default file is not used in its
    // place.
    return fs::is_regular_file(p, ec) ? std::optional<fs::path>(p) : std::nullopt;
  }
  return find_file(s, "初期FAQ.md");
}

// Returns how many entries were added, 0 if there was nothing to do or the seed failed. A failure
// to open the database is outside the try and reaches the caller.
std::int64_t seed_if_new() {
  const std::optional<fs::path> seed = seed_file();
  if (!seed) return 0;
  const Settings s = settings();
  auto db = open(s);
  const Names n = names_of(s);
  try {
    SqliteTransaction tx(*db);
    // The mark outlives the entries, so a user who deletes all of them does not get the seed back
    // at the next start.
    SqliteStatement mark = db->prepare("SELECT 1 FROM " + n.meta + " WHERE k = 'seeded'");
    if (mark.step()) return 0;
    SqliteStatement any = db->prepare("SELECT 1 FROM " + n.table + " LIMIT 1");
    // Entries that are already there take precedence, so the seed is not mixed in with them.
    if (any.step()) return 0;
    const std::optional<std::string> bytes = read_file(*seed);
    // Goes to the catch below: the failure is logged and no mark is committed, so a later call
    // tries again.
    if (!bytes) throw std::runtime_error("読めません: " + path_to_utf8(*seed));
    const std::vector<FaqEntry> entries = parse_md(decode_bytes(*bytes));
    const std::string now = now_s();
    SqliteStatement insert = db->prepare("INSERT INTO " + n.table +
                                         " (question, answer, category, sort, created_at, "
                                         "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)");
    // Counts from 1 in file order, which becomes the order of the list.
    std::int64_t sort = 0;
    for (const FaqEntry& e : entries) {
      insert.bind(1, e.question).bind(2, e.answer).bind(3, e.category).bind(4, ++sort).bind(5, now);
      insert.run();
      insert.reset();
    }
    // Written in the same transaction as the entries, so neither is stored without the other. A
    // file without questions also sets the mark.
    db->prepare("INSERT OR REPLACE INTO " + n.meta + " (k, v) VALUES ('seeded', ?1)")
        .bind(1, now)
        .run();
    tx.commit();
    write_log(s, "初期FAQを取り込みました（" + std::to_string(entries.size()) +
                     "件）: " + path_to_utf8(*seed));
    return static_cast<std::int64_t>(entries.size());
  } catch (const std::exception& e) {
    write_log(s, std::string("初期FAQを読めませんでした: ") + e.what());
    return 0;
  }
}

}  // namespace zelmo::faq
