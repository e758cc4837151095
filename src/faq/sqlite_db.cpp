/*
 * Wraps SQLite's C interface in objects that own a connection, a statement or a transaction, and
 * turns error codes into exceptions. A statement comes from prepare, has its values bound from
 * index 1, and is stepped; its columns, counted from 0, are read while step returns true. A
 * transaction that is not committed is rolled back when it goes out of scope.
 */
#include "faq/sqlite_db.h"

#include <stdexcept>
#include <utility>

#include "common/file_io.h"

namespace zelmo {

std::string quote_identifier(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

SqliteDb::SqliteDb(const std::filesystem::path& file) {
  const std::string name = path_to_utf8(file);
  const int code =
      sqlite3_open_v2(name.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (code != SQLITE_OK) {
    // A failed open usually still leaves a handle, which holds the message and must be closed. The
    // text is copied first, and the destructor will not run because the constructor throws.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error(message + ": " + name);
  }
  // Lets a call wait for another connection's lock instead of failing at once.
  sqlite3_busy_timeout(db_, SQLITE_BUSY_MS);
  sqlite3_extended_result_codes(db_, 1);
}

SqliteDb::~SqliteDb() {
  // Statements are finalised by their owners first; close_v2 waits for any
  // left behind instead of failing.
  sqlite3_close_v2(db_);
}

void SqliteDb::fail(int code) const {
  throw std::runtime_error(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
}

void SqliteDb::exec(const std::string& sql) {
  const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
}

SqliteStatement SqliteDb::prepare(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  const int code = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
  if (code != SQLITE_OK) fail(code);
  return SqliteStatement(*this, stmt);
}

std::int64_t SqliteDb::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

// The source is left with a null statement, which sqlite3_finalize ignores, so the statement is
// finalised once.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not live until step.
  const int code =
      sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  const int code = sqlite3_bind_int64(stmt_, index, value);
  if (code != SQLITE_OK) db_->fail(code);
  return *this;
}

bool SqliteStatement::step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  db_->fail(code);
}

void SqliteStatement::run() {
  while (step()) {
  }
}

void SqliteStatement::reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old values, and a parameter not bound again would reuse them.
  sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  // Asked for after the text, since fetching the text may convert the value and change its size.
  // NULL reads as an empty string.
  const int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

// IMMEDIATE takes the write lock at the start, so what is read inside cannot be changed by another
// writer before this one writes.
SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  // Calls SQLite directly because exec throws, and an exception leaving a destructor ends the
  // program.
  if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
  db_.exec("COMMIT");
  // Reached only if COMMIT succeeded; after a failure the destructor still rolls back.
  open_ = false;
}

}  // namespace zelmo
