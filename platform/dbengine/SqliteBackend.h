// The SQLite backend: a database file the user picks, opened read-only. The text backend runs on
// the same statements over an in-memory database.
#pragma once

#include "platform/dbengine/DbBackend.h"

#include <chrono>

struct sqlite3;

namespace kadro::platform::dbengine {

// One open SQLite database, shared by its statements so that it outlives them.
// Queries may only read: an authorizer refuses everything else (ATTACH, PRAGMA writes, changes),
// except while the engine itself fills the tables of text files.
class SqliteLink {
 public:
  explicit SqliteLink(sqlite3* db);
  ~SqliteLink();
  SqliteLink(const SqliteLink&) = delete;
  SqliteLink& operator=(const SqliteLink&) = delete;
  sqlite3* Get() const { return db_; }
  void AllowWrites(bool allow) { writes_ = allow; }
  bool WritesAllowed() const { return writes_; }
  // A statement's run starts now: it is ended once it runs past the time limit, or when a stop
  // is asked for.
  void StartQuery();
  bool PastTimeLimit() const;

 private:
  sqlite3* db_;
  bool writes_ = false;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

// How long one query may run before it is ended (a recursive view never answers); the program
// sets it from its settings. Default 30 s; 0 or less: no limit.
void SetQueryTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds QueryTimeLimit();

class SqliteBackend : public DbBackend {
 public:
  explicit SqliteBackend(const DbConnectionText& connection);
  bool Connect(std::string& error) override;
  void Disconnect() override;
  bool ListTables(std::vector<std::string>& tables, std::string& error) override;
  bool ListColumns(const std::string& table, std::vector<DbColumn>& columns,
                   std::string& error) override;
  bool IsFileDatabase() const override { return true; }

 protected:
  std::unique_ptr<DbStatement> Prepare(const std::string& sql, std::string& error) override;
  // For the text backend: runs on a database it made itself.
  void UseLink(std::shared_ptr<SqliteLink> link) { link_ = std::move(link); }
  const std::shared_ptr<SqliteLink>& Link() const { return link_; }

 private:
  std::string path_;
  std::shared_ptr<SqliteLink> link_;
};

// Runs a statement without results on the link; false with error when it fails.
bool SqliteExec(SqliteLink& link, const std::string& sql, std::string& error);
// Makes a new SQLite database file (replacing one already there) and runs the script on it; for
// callers that hand the program a sample table. False with error when it fails.
bool WriteSqliteDatabase(const std::string& path, const std::string& script, std::string& error);
// A statement of the link, prepared; null with error when it cannot be.
std::unique_ptr<DbStatement> SqlitePrepare(std::shared_ptr<SqliteLink> link, const std::string& sql,
                                           std::string& error);

}  // namespace kadro::platform::dbengine
