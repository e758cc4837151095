// A thin owner of one SQLite connection and its statements: open with a busy
// time-out (so two bridge threads writing at once wait for each other instead
// of failing with "database is locked"), run statements with bound
// parameters, and transactions that roll back unless committed. Every failure
// throws std::runtime_error with SQLite's own message. A connection belongs
// to the thread that opened it; nothing is shared.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// Milliseconds a writer waits for another connection's lock.
inline constexpr int SQLITE_BUSY_MS = 10000;

// An identifier (a table or index name) quoted so that any text is taken as
// a name and never as SQL.
std::string quote_identifier(std::string_view name);

class SqliteStatement;

class SqliteDb {
 public:
  // Opens (creating when missing) the database file.
  explicit SqliteDb(const std::filesystem::path& file);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs statements without parameters.
  void exec(const std::string& sql);
  SqliteStatement prepare(const std::string& sql);
  std::int64_t last_insert_id() const;
  sqlite3* handle() const { return db_; }

  [[noreturn]] void fail(int code) const;

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(SqliteDb& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Parameters count from 1.
  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bind(int index, std::int64_t value);
  // True while a row is there; false when done.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();

  std::string text(int column) const;
  std::int64_t integer(int column) const;

 private:
  SqliteDb* db_;
  sqlite3_stmt* stmt_;
};

// BEGIN IMMEDIATE on construction (the write lock is taken at once, so two
// writers never deadlock upgrading), ROLLBACK on destruction unless commit()
// ran.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDb& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void commit();

 private:
  SqliteDb& db_;
  bool open_ = true;
};

}  // namespace zelmo
