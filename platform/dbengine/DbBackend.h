// The database engine's backends: one interface, one class per backend (SQLite, ODBC, text
// files), picked by the connection text's "Driver".
//
// Connection text: key=value lines separated by CR LF. Keys:
//   Driver          SQLITE (default), ODBC or TEXT
//   Database        SQLITE: the database file (opened read-only); TEXT: the folder of the text
//                   files; ODBC: the database name handed to the driver
//   ODBCDriver      ODBC: the driver's name as registered with unixODBC (or a library path)
//   DSN             ODBC: a data source name; used in place of ODBCDriver when given
//   Server, Port, User   ODBC: handed to the driver as SERVER, PORT and UID
//   Password        handed to the driver as PWD; never stored or returned by the engine
//   Browsable, Utf8FieldNames   TRUE or FALSE, kept for the client
//   Delimited, Delimiter, Separator, FileMask   TEXT: defaults for tables without a schema
//
// Field type codes the engine reports:
//   1 fixed-width text, 23 variable-width text, 24 wide text, 38 identifier text (GUID)
//   2 16-bit integer, 3 32-bit integer, 4 64-bit integer, 5 boolean, 6 decimal,
//   7 floating point, 9 date, 10 time, 11 timestamp, 12 binary,
//   15 long text, 16 wide long text, 0 unknown.
// Text without a declared size has length 255.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kadro::platform::dbengine {

enum DbTypeCode : uint16_t {
  DbUnknown = 0,
  DbFixedText = 1,
  DbSmallInt = 2,
  DbInteger = 3,
  DbBigInt = 4,
  DbBoolean = 5,
  DbDecimal = 6,
  DbFloat = 7,
  DbDate = 9,
  DbTime = 10,
  DbTimestamp = 11,
  DbBinary = 12,
  DbLongText = 15,
  DbWideLongText = 16,
  DbVarText = 23,
  DbWideText = 24,
  DbGuidText = 38,
};

struct DbColumn {
  std::string Name;
  uint16_t Type = DbUnknown;
  int32_t Length = 0;
  int32_t Offset = 0;
};

// A value bound to one "?" marker of a query.
struct DbParam {
  enum Kind : int32_t { Text = 0, Number = 1, Other = 2 };
  Kind kind = Text;
  std::string text;
};

// One prepared statement, executed as often as needed; its results stream forward only.
class DbStatement {
 public:
  virtual ~DbStatement() = default;
  // Binds the values and starts the statement from its first row.
  virtual bool Execute(const std::vector<DbParam>& params, std::string& error) = 0;
  // 1 = a row is there, 0 = no more rows, -1 = error.
  virtual int Step(std::string& error) = 0;
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int index) const = 0;
  // The value as text; false for NULL (out empty).
  virtual bool ColumnValue(int index, std::string& out) = 0;
};

class DbBackend {
 public:
  virtual ~DbBackend() = default;

  // Establishes the link to the data; calls that need it establish it themselves.
  virtual bool Connect(std::string& error) = 0;
  virtual void Disconnect() = 0;
  virtual bool ListTables(std::vector<std::string>& tables, std::string& error) = 0;
  virtual bool ListColumns(const std::string& table, std::vector<DbColumn>& columns,
                           std::string& error) = 0;
  virtual bool IsFileDatabase() const { return false; }
  virtual bool IsTextDatabase() const { return false; }
  // The statement that reads a whole table.
  virtual std::string TableQuery(const std::string& table) const;

  // A prepared statement of the text: from the cache when one is there, else newly prepared.
  // Exactly one statement may stand in the text. Hand it back with ReturnStatement.
  std::unique_ptr<DbStatement> TakeStatement(const std::string& sql, std::string& error);
  void ReturnStatement(const std::string& sql, std::unique_ptr<DbStatement> statement);
  // Cached statements prepared so far (for the benchmark and tests).
  size_t PreparedCount() const { return prepared_; }

 protected:
  virtual std::unique_ptr<DbStatement> Prepare(const std::string& sql, std::string& error) = 0;
  // Runs before every statement is handed out (the text backend reloads changed files here).
  virtual bool BeforeQuery(std::string& /*error*/) { return true; }
  void DropCachedStatements() { cache_.clear(); }

 private:
  static constexpr size_t kCacheSize = 32;
  std::list<std::pair<std::string, std::unique_ptr<DbStatement>>> cache_;
  size_t prepared_ = 0;
};

// Parsed connection text. Keys compare without regard to case; the last value of a key holds.
class DbConnectionText {
 public:
  explicit DbConnectionText(const std::string& text = {});
  std::string Get(const std::string& key) const;
  void Set(const std::string& key, const std::string& value);
  void Remove(const std::string& key);
  // key=value lines joined by CR LF, in the order the keys first came.
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// The text with the values of "PWD=" and "Password=" (any case) replaced by "***".
std::string RedactSecrets(const std::string& text);
// A name in double quotes with its double quotes doubled.
std::string QuoteSqlName(const std::string& name);
// True when anything but blanks and comments follows the first statement (";" outside quotes).
bool HasSecondStatement(const std::string& sql);
// A type code and length from a declared SQL type ("VARCHAR(20)", "INTEGER" ...).
void TypeFromDeclaration(const std::string& declared, uint16_t& type, int32_t& length);

// The backend for a connection text; null with error when its driver is not served.
std::shared_ptr<DbBackend> MakeDbBackend(const DbConnectionText& connection, std::string& error);

}  // namespace kadro::platform::dbengine
