/*
 * Runs queries on an SQLite file opened for reading. Connect wraps the open file in a SqliteLink,
 * which registers an authorizer and a progress callback on the connection. SqlitePrepare compiles
 * the SQL while the authorizer judges its actions; Execute then starts the time limit and binds
 * the values, and the query itself runs in Step. WriteSqliteDatabase stands apart: it opens a
 * writable connection of its own without a link, so neither callback applies there.
 */
#include "platform/dbengine/SqliteBackend.h"

#include <sqlite3.h>

#include "platform/core/StopSignals.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <cstdlib>

namespace kadro::platform::dbengine {

namespace {

// How long a lookup waits for a database another program holds locked while it writes.
constexpr int kSqliteBusyMilliseconds = 5000;

// SQLite calls this while it compiles a statement. Unless the link allows writes, an action not
// listed, such as INSERT, DELETE or ATTACH, is denied and the preparation fails.
int Authorize(void* data, int action, const char* first, const char*, const char*, const char*) {
  if (static_cast<SqliteLink*>(data)->WritesAllowed()) return SQLITE_OK;
  const std::string_view a = first ? first : "";
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    // SQLite asks this of itself while it loads the schema.
    case SQLITE_UPDATE: return a == "sqlite_master" || a == "sqlite_schema" ? SQLITE_OK : SQLITE_DENY;
    // Reading a table's columns; no other pragma.
    case SQLITE_PRAGMA: return a == "table_info" || a == "table_xinfo" ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
  }
}

// One limit for all links, read when a query starts; zero or less means no limit. The default is
// 30 seconds.
std::chrono::milliseconds g_queryTimeLimit{30000};

// Asked by SQLite every few thousand steps of a statement: non-zero ends it (SQLITE_INTERRUPT).
int Progress(void* data) { return static_cast<SqliteLink*>(data)->PastTimeLimit() ? 1 : 0; }

// A smaller number notices the limit sooner but calls back more often. A statement that finishes
// in fewer steps may not be asked at all.
constexpr int kProgressSteps = 10000;

}  // namespace

void SetQueryTimeLimit(std::chrono::milliseconds limit) { g_queryTimeLimit = limit; }
std::chrono::milliseconds QueryTimeLimit() { return g_queryTimeLimit; }

// Both callbacks get a bare pointer to this link, so it has to stay in place while statements run;
// SqliteStatement holds a shared_ptr to it for that time.
SqliteLink::SqliteLink(sqlite3* db) : db_(db) {
  sqlite3_set_authorizer(db_, Authorize, this);
  sqlite3_progress_handler(db_, kProgressSteps, Progress, this);
}

// The deadline belongs to the link, so each Execute moves it for all statements on the connection.
// It counts elapsed time from Execute on, including pauses between steps.
void SqliteLink::StartQuery() {
  deadline_ = g_queryTimeLimit.count() > 0 ? std::chrono::steady_clock::now() + g_queryTimeLimit
                                           : std::chrono::steady_clock::time_point::max();
}

bool SqliteLink::PastTimeLimit() const {
  return kadro::platform::StopRequested() || std::chrono::steady_clock::now() > deadline_;
}

// sqlite3_close_v2 accepts statements that are not finalized yet and completes the closing after
// the last of them.
SqliteLink::~SqliteLink() { sqlite3_close_v2(db_); }

namespace {

class SqliteStatement : public DbStatement {
 public:
  SqliteStatement(std::shared_ptr<SqliteLink> link, sqlite3_stmt* stmt)
      : link_(std::move(link)), stmt_(stmt) {}
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  bool Execute(const std::vector<DbParam>& params, std::string& error) override {
    // The reset comes first because SQLite refuses to bind to a statement that is still under way.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    link_->StartQuery();
    const int wanted = sqlite3_bind_parameter_count(stmt_);
    if (wanted != static_cast<int>(params.size())) {
      error = "The query has " + std::to_string(wanted) + " value markers but " +
              std::to_string(params.size()) + " values were given.";
      return false;
    }
    for (int i = 0; i < wanted; ++i) {
      const DbParam& p = params[static_cast<size_t>(i)];
      int rc = SQLITE_OK;
      if (p.kind == DbParam::Number && !p.text.empty()) {
        // A number binds as one when all of it reads as one; otherwise as the text it is, which
        // then matches no number.
        char* end = nullptr;
        // strtoll sets errno only on failure, so it is cleared first to make an overflow visible.
        // "42" binds as an integer; "3.5" stops at the point and "99999999999999999999" overflows,
        // so both bind as doubles.
        errno = 0;
        const long long whole = std::strtoll(p.text.c_str(), &end, 10);
        if (errno == 0 && end && *end == '\0') {
          rc = sqlite3_bind_int64(stmt_, i + 1, whole);
        } else {
          const double real = std::strtod(p.text.c_str(), &end);
          if (end && *end == '\0')
            rc = sqlite3_bind_double(stmt_, i + 1, real);
          else
            rc = sqlite3_bind_text(stmt_, i + 1, p.text.data(), static_cast<int>(p.text.size()),
                                   SQLITE_TRANSIENT);
        }
      } else {
        // SQLITE_TRANSIENT makes SQLite copy the text, so params need not outlive this call.
        rc = sqlite3_bind_text(stmt_, i + 1, p.text.data(), static_cast<int>(p.text.size()),
                               SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(link_->Get());
        return false;
      }
    }
    // Nothing has run yet: a locked database, for one, shows up only in the first Step.
    return true;
  }

  int Step(std::string& error) override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return 1;
    if (rc == SQLITE_DONE) return 0;
    // The progress callback ended the statement. The limit is given in whole seconds: 30000 reads
    // as 30.
    if (rc == SQLITE_INTERRUPT)
      error = "The query was ended: it ran longer than " + std::to_string(g_queryTimeLimit.count() / 1000) +
              " seconds, or the program was asked to stop.";
    else
      error = sqlite3_errmsg(link_->Get());
    return -1;
  }

  int ColumnCount() const override { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int index) const override {
    const char* name = sqlite3_column_name(stmt_, index);
    return name ? name : "";
  }
  bool ColumnValue(int index, std::string& out) override {
    const unsigned char* text = sqlite3_column_text(stmt_, index);
    if (!text) {
      out.clear();
      return false;
    }
    // The length is asked after sqlite3_column_text, which may first convert the value to text.
    // Using it also keeps zero bytes inside the value.
    out.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
    return true;
  }

 private:
  std::shared_ptr<SqliteLink> link_;
  sqlite3_stmt* stmt_;
};

}  // namespace

// Works on the link's connection and so under its authorizer: a script that writes passes only
// while the link allows writes.
bool SqliteExec(SqliteLink& link, const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(link.Get(), sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : "SQLite error";
  sqlite3_free(message);
  return false;
}

bool WriteSqliteDatabase(const std::string& path, const std::string& script, std::string& error) {
  // An existing file is deleted first, so the script starts on an empty database and its tables
  // cannot clash with old ones.
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "SQLite error";
    // SQLite usually gives a handle even when opening fails; it carries the message and still has
    // to be closed.
    sqlite3_close(db);
    return false;
  }
  char* message = nullptr;
  const bool ok = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
  if (!ok) error = message ? message : "SQLite error";
  sqlite3_free(message);
  sqlite3_close(db);
  return ok;
}

std::unique_ptr<DbStatement> SqlitePrepare(std::shared_ptr<SqliteLink> link, const std::string& sql,
                                           std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(link->Get(), sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) !=
          SQLITE_OK ||
      !stmt) {
    error = sqlite3_errmsg(link->Get());
    if (stmt) sqlite3_finalize(stmt);
    // Blank SQL or a lone comment compiles without an error but yields no statement. SQLite's
    // message is then "not an error", which is replaced here.
    if (error.empty() || error == "not an error") error = "The query is empty.";
    return nullptr;
  }
  return std::make_unique<SqliteStatement>(std::move(link), stmt);
}

SqliteBackend::SqliteBackend(const DbConnectionText& connection) : path_(connection.Get("Database")) {}

bool SqliteBackend::Connect(std::string& error) {
  if (link_) return true;
  if (path_.empty()) {
    error = "No SQLite database file is given.";
    return false;
  }
  sqlite3* db = nullptr;
  // Opened read-only, a missing file is an error and is not created.
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    error = "The SQLite database " + path_ + " cannot be opened: " +
            (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return false;
  }
  // A database another program is writing is locked for a moment: the lookup waits that moment
  // (up to the engine's busy timeout) before it fails.
  sqlite3_busy_timeout(db, kSqliteBusyMilliseconds);
  link_ = std::make_shared<SqliteLink>(db);
  return true;
}

void SqliteBackend::Disconnect() {
  // Cached statements share the link, so they are dropped before the backend releases it.
  DropCachedStatements();
  link_.reset();
}

bool SqliteBackend::ListTables(std::vector<std::string>& tables, std::string& error) {
  if (!Connect(error)) return false;
  // The escaped underscore stands for itself: sqlite_sequence is left out, while a table named
  // sqlitedata is listed.
  auto stmt = SqlitePrepare(link_,
                            "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name "
                            "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                            error);
  if (!stmt || !stmt->Execute({}, error)) return false;
  int rc;
  while ((rc = stmt->Step(error)) == 1) {
    std::string name;
    stmt->ColumnValue(0, name);
    tables.push_back(name);
  }
  // 0 is the normal end of the rows; -1 means a step failed and error has been set.
  return rc == 0;
}

bool SqliteBackend::ListColumns(const std::string& table, std::vector<DbColumn>& columns,
                                std::string& error) {
  if (!Connect(error)) return false;
  auto stmt = SqlitePrepare(link_, "SELECT name, type FROM pragma_table_info(?)", error);
  if (!stmt || !stmt->Execute({{DbParam::Text, table}}, error)) return false;
  int rc;
  while ((rc = stmt->Step(error)) == 1) {
    DbColumn column;
    std::string declared;
    stmt->ColumnValue(0, column.Name);
    stmt->ColumnValue(1, declared);
    TypeFromDeclaration(declared, column.Type, column.Length);
    columns.push_back(column);
  }
  if (rc != 0) return false;
  // table_info returns no rows for an unknown table rather than an error, so the message is made
  // here. This needs columns to be empty on entry.
  if (columns.empty()) {
    error = "The table " + table + " does not exist.";
    return false;
  }
  return true;
}

std::unique_ptr<DbStatement> SqliteBackend::Prepare(const std::string& sql, std::string& error) {
  if (!Connect(error)) return nullptr;
  return SqlitePrepare(link_, sql, error);
}

}  // namespace kadro::platform::dbengine
