/*
 * Runs queries and lists tables and columns through the ODBC driver manager. Connect opens one
 * shared OdbcLink, and Prepare, ListTables and ListColumns call it first. Prepare hands out an
 * OdbcStatement inside a CountingStatement. Its Execute binds the values or, when the driver
 * reports no parameter support, splices them into the SQL; Step then fetches rows and ColumnValue
 * reads their cells as text. Statements share ownership of the link, so the connection outlives
 * Disconnect for as long as one of them is left.
 */
#include "platform/dbengine/OdbcBackend.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>

namespace kadro::platform::dbengine {

// Owns the environment and connection handles. The destructor copes with a half-finished Connect:
// it skips what was not allocated and disconnects only if a connection was made. ODBC fixes the
// order: disconnect, free the connection, then free its environment.
class OdbcLink {
 public:
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  // Cleared by Connect when the driver reports no SQLBindParameter; chooses between binding values
  // and splicing them in.
  bool parameters = true;
  ~OdbcLink() {
    if (connected) SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

namespace {

// Joins up to four diagnostic records with spaces and passes the result through RedactSecrets
// before a caller sees it.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string out;
  SQLCHAR state[6] = {};
  SQLCHAR message[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; i <= 4; ++i) {
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length))) break;
    if (!out.empty()) out += " ";
    out += reinterpret_cast<const char*>(message);
  }
  return out.empty() ? "ODBC error" : RedactSecrets(out);
}

// Puts braces around a value that holds a semicolon or a brace or starts with a space, since a
// bare semicolon would end it in the connection string. A closing brace inside is doubled: "a;b}c"
// becomes "{a;b}}c}".
std::string OdbcValue(const std::string& value) {
  if (value.find_first_of(";{}") == std::string::npos && (value.empty() || value.front() != ' '))
    return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// Maps an ODBC type code to the engine's type and sets the length that goes with it. Only the
// plain character types use the reported size, and only from 1 to 255: a VARCHAR of 40 gives 40,
// while 4000 or an unreported 0 gives 255.
uint16_t TypeFromSql(SQLSMALLINT sqlType, SQLULEN size, int32_t& length) {
  auto text = [&](uint16_t code) {
    length = size > 0 && size <= 255 ? static_cast<int32_t>(size) : 255;
    return code;
  };
  // Stands for the cases below that set no length, such as long text, binary and unknown types.
  length = 255;
  switch (sqlType) {
    case SQL_CHAR: return text(DbFixedText);
    case SQL_VARCHAR: return text(DbVarText);
    case SQL_WCHAR:
    case SQL_WVARCHAR: return text(DbWideText);
    case SQL_GUID: length = 38; return DbGuidText;
    case SQL_LONGVARCHAR: return DbLongText;
    case SQL_WLONGVARCHAR: return DbWideLongText;
    case SQL_TYPE_DATE:
    case SQL_DATE: length = 10; return DbDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: length = 8; return DbTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: length = 19; return DbTimestamp;
    case SQL_DECIMAL:
    case SQL_NUMERIC: length = 20; return DbDecimal;
    case SQL_INTEGER: length = 11; return DbInteger;
    case SQL_SMALLINT:
    case SQL_TINYINT: length = 6; return DbSmallInt;
    case SQL_BIGINT: length = 20; return DbBigInt;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: length = 24; return DbFloat;
    case SQL_BIT: length = 5; return DbBoolean;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return DbBinary;
    default: return DbUnknown;
  }
}

// Reads one column of the current row piece by piece. False means NULL, or a read that failed
// before giving any text; an empty string is a value and returns true.
bool ReadColumnText(SQLHSTMT stmt, SQLUSMALLINT column, std::string& out) {
  out.clear();
  char buffer[1024];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return !out.empty();
    if (indicator == SQL_NULL_DATA) return false;
    // The driver ends each piece with a zero byte, so a full buffer holds 1023 bytes of text. The
    // indicator is the length that was left before the call: 2500 bytes arrive as 1023, 1023 and
    // 454, the last with SQL_SUCCESS.
    const size_t got = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer)
                           ? sizeof buffer - 1
                           : static_cast<size_t>(indicator);
    out.append(buffer, got);
    if (rc == SQL_SUCCESS) break;
  }
  return true;
}

class OdbcStatement : public DbStatement {
 public:
  OdbcStatement(std::shared_ptr<OdbcLink> link, SQLHSTMT stmt, std::string sql)
      : link_(std::move(link)), stmt_(stmt), sql_(std::move(sql)) {}
  // The handle is freed in the destructor body, before the link_ member lets go of the connection
  // it belongs to.
  ~OdbcStatement() override { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

  // Has to succeed before Execute, and runs once per statement: it appends to described_, where
  // Execute looks up each marker by its index.
  bool Prepared(std::string& error) {
    if (!link_->parameters) return true;  // prepared at each run with the literals spliced in
    if (!SQL_SUCCEEDED(SQLPrepare(stmt_, (SQLCHAR*)sql_.c_str(), SQL_NTS))) {
      error = Diagnostics(SQL_HANDLE_STMT, stmt_);
      return false;
    }
    SQLSMALLINT count = 0;
    if (SQL_SUCCEEDED(SQLNumParams(stmt_, &count))) markers_ = count;
    for (SQLSMALLINT i = 1; i <= markers_; ++i) {
      Described d;
      if (!SQL_SUCCEEDED(SQLDescribeParam(stmt_, static_cast<SQLUSMALLINT>(i), &d.type, &d.size, &d.digits, &d.nullable))) {
        // A driver that cannot describe a marker gets the defaults: VARCHAR, with the size taken
        // from the value at each run.
        d = Described{};
      }
      described_.push_back(d);
    }
    return true;
  }

  bool Execute(const std::vector<DbParam>& params, std::string& error) override {
    // Closes the result of the run before, since a statement with an open cursor cannot be
    // executed again. The prepared SQL is kept.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    if (!link_->parameters) {
      bool ok = true;
      const std::string spliced = SpliceLiterals(sql_, params, ok);
      if (!ok) {
        error = "The query's value markers and values do not agree.";
        return false;
      }
      if (!SQL_SUCCEEDED(SQLExecDirect(stmt_, (SQLCHAR*)spliced.c_str(), SQL_NTS))) {
        error = Diagnostics(SQL_HANDLE_STMT, stmt_);
        return false;
      }
      return Describe();
    }
    // described_ has one entry per marker, so this check also keeps the indexing below in range.
    if (static_cast<int>(params.size()) != markers_) {
      error = "The query has " + std::to_string(markers_) + " value markers but " +
              std::to_string(params.size()) + " values were given.";
      return false;
    }
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    // SQLBindParameter stores addresses that SQLExecute reads through later. The values and
    // lengths therefore live in members, and neither vector is resized once binding has begun.
    values_ = params;
    lengths_.assign(values_.size(), 0);
    for (size_t i = 0; i < values_.size(); ++i) {
      const Described& d = described_[i];
      lengths_[i] = static_cast<SQLLEN>(values_[i].text.size());
      // Without a described size the value's own length serves, with 1 for an empty value so that
      // the size is not 0.
      const SQLULEN size = d.size > 0 ? d.size : std::max<SQLULEN>(1, values_[i].text.size());
      if (!SQL_SUCCEEDED(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                          d.type, size, d.digits, values_[i].text.data(),
                                          static_cast<SQLLEN>(values_[i].text.size()), &lengths_[i]))) {
        error = Diagnostics(SQL_HANDLE_STMT, stmt_);
        return false;
      }
    }
    if (!SQL_SUCCEEDED(SQLExecute(stmt_))) {
      error = Diagnostics(SQL_HANDLE_STMT, stmt_);
      return false;
    }
    return Describe();
  }

  int Step(std::string& error) override {
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) return 0;
    if (SQL_SUCCEEDED(rc)) return 1;
    error = Diagnostics(SQL_HANDLE_STMT, stmt_);
    return -1;
  }
  int ColumnCount() const override { return static_cast<int>(names_.size()); }
  std::string ColumnName(int index) const override { return names_[static_cast<size_t>(index)]; }
  bool ColumnValue(int index, std::string& out) override {
    // SQLGetData reads a column once; the value is kept for the row's further reads.
    auto& cell = cells_[static_cast<size_t>(index)];
    // A differing number means the cell was kept for an earlier row, or not read yet, and has to
    // come from the driver.
    if (cell.row != fetch_) {
      cell.row = fetch_;
      cell.isValue = ReadColumnText(stmt_, static_cast<SQLUSMALLINT>(index + 1), cell.text);
    }
    out = cell.text;
    return cell.isValue;
  }

 private:
  struct Described {
    SQLSMALLINT type = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
  };
  struct Cell {
    long row = -1;
    bool isValue = false;
    std::string text;
  };
  // Takes the column names of the new result and drops the kept cells. It runs after each
  // execution because spliced SQL is not prepared beforehand, so its columns are known only then.
  bool Describe() {
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt_, &count);
    names_.clear();
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      SQLCHAR name[256] = {};
      SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i), name, sizeof name, &length, &type, &size, &digits, &nullable);
      names_.emplace_back(reinterpret_cast<const char*>(name));
    }
    cells_.assign(names_.size(), Cell{});
    ++fetch_;
    return true;
  }

  std::shared_ptr<OdbcLink> link_;
  SQLHSTMT stmt_;
  std::string sql_;
  int markers_ = 0;
  std::vector<Described> described_;
  std::vector<DbParam> values_;
  std::vector<SQLLEN> lengths_;
  std::vector<std::string> names_;
  std::vector<Cell> cells_;
  // Number of the current fetch. It only grows from 0, so it does not match the -1 of an unread
  // cell.
  long fetch_ = 0;

 public:
  // Every fetched row gets its own number so that the kept cells of the last row are not reused.
  int StepCounted(std::string& error) {
    ++fetch_;
    return Step(error);
  }
};

// Wraps the statement so that each fetch starts a new row of kept cells.
class CountingStatement : public DbStatement {
 public:
  explicit CountingStatement(std::unique_ptr<OdbcStatement> inner) : inner_(std::move(inner)) {}
  bool Execute(const std::vector<DbParam>& params, std::string& error) override {
    return inner_->Execute(params, error);
  }
  // The one call that is not passed on unchanged: plain Step leaves fetch_ as it is, and
  // ColumnValue would then return the cells of the previous row.
  int Step(std::string& error) override { return inner_->StepCounted(error); }
  int ColumnCount() const override { return inner_->ColumnCount(); }
  std::string ColumnName(int index) const override { return inner_->ColumnName(index); }
  bool ColumnValue(int index, std::string& out) override { return inner_->ColumnValue(index, out); }

 private:
  std::unique_ptr<OdbcStatement> inner_;
};

}  // namespace

// Copies the SQL and puts the next value in place of each marker outside quotes and square
// brackets. With the number 5, "a = ? AND b = '?'" becomes "a = 5 AND b = '?'". ok ends false when
// there are too few values, which also returns an empty text, or too many.
std::string SpliceLiterals(const std::string& sql, const std::vector<DbParam>& params, bool& ok) {
  std::string out;
  size_t next = 0;
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // A quoted stretch is copied up to its closing character. A doubled quote closes it and
    // reopens it at once, which comes to the same.
    if (quote) {
      out += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') quote = c;
    if (c == '[') quote = ']';
    if (c != '?') {
      out += c;
      continue;
    }
    if (next >= params.size()) {
      ok = false;
      return {};
    }
    const DbParam& p = params[next++];
    bool number = p.kind == DbParam::Number && !p.text.empty();
    if (number) {
      // A number goes in bare only if strtod reads it to its end; "12abc" becomes a quoted literal
      // instead.
      char* end = nullptr;
      std::strtod(p.text.c_str(), &end);
      number = end && *end == '\0';
    }
    if (number) {
      out += p.text;
    } else {
      out += '\'';
      for (char v : p.text) {
        // A quote within the value is doubled, as SQL writes it: it's becomes 'it''s'.
        if (v == '\'') out += '\'';
        out += v;
      }
      out += '\'';
    }
  }
  ok = next == params.size();
  return out;
}

// Writes key=value pairs, leaving out empty values: a Database of stock gives "DATABASE=stock;". A
// DSN refers to a configured source that has its own driver, so DRIVER is written only when no DSN
// is given.
std::string OdbcBackend::ConnectionString(const DbConnectionText& c) {
  std::string out;
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) out += std::string(key) + "=" + OdbcValue(value) + ";";
  };
  if (!c.Get("DSN").empty())
    add("DSN", c.Get("DSN"));
  else
    add("DRIVER", c.Get("ODBCDriver"));
  add("DATABASE", c.Get("Database"));
  add("SERVER", c.Get("Server"));
  add("PORT", c.Get("Port"));
  add("UID", c.Get("User"));
  add("PWD", c.Get("Password"));
  return out;
}

OdbcBackend::OdbcBackend(const DbConnectionText& connection) : connect_(ConnectionString(connection)) {}
OdbcBackend::~OdbcBackend() = default;

bool OdbcBackend::Connect(std::string& error) {
  if (link_) return true;
  // Built in a local and stored in link_ only when complete. On an early return the local frees
  // its handles, and a later call starts over.
  auto link = std::make_shared<OdbcLink>();
  // ODBC wants the version set before a connection handle is allocated; the chain stops at the
  // first step that fails.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &link->env)) ||
      !SQL_SUCCEEDED(SQLSetEnvAttr(link->env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0)) ||
      !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, link->env, &link->dbc))) {
    error = "The ODBC driver manager cannot be started.";
    return false;
  }
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  // SQL_DRIVER_NOPROMPT makes the driver fail on missing details instead of opening a dialog.
  const SQLRETURN rc = SQLDriverConnect(link->dbc, nullptr, (SQLCHAR*)connect_.c_str(), SQL_NTS, out,
                                        sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    error = Diagnostics(SQL_HANDLE_DBC, link->dbc);
    return false;
  }
  link->connected = true;
  SQLUSMALLINT supported = SQL_FALSE;
  // If the driver manager cannot answer, parameters stays true and binding is tried.
  if (SQL_SUCCEEDED(SQLGetFunctions(link->dbc, SQL_API_SQLBINDPARAMETER, &supported)))
    link->parameters = supported == SQL_TRUE;
  link_ = std::move(link);
  return true;
}

void OdbcBackend::Disconnect() {
  // A living statement holds the link, so the cached ones are dropped before the backend gives up
  // its own share.
  DropCachedStatements();
  link_.reset();
}

bool OdbcBackend::ListTables(std::vector<std::string>& tables, std::string& error) {
  if (!Connect(error)) return false;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, link_->dbc, &stmt);
  if (!SQL_SUCCEEDED(SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, (SQLCHAR*)"TABLE,VIEW", SQL_NTS))) {
    error = Diagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return false;
  }
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    std::string name;
    // Column 3 of an SQLTables result is the table name; a NULL name is skipped.
    if (ReadColumnText(stmt, 3, name)) tables.push_back(name);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return true;
}

bool OdbcBackend::ListColumns(const std::string& table, std::vector<DbColumn>& columns, std::string& error) {
  if (!Connect(error)) return false;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, link_->dbc, &stmt);
  if (!SQL_SUCCEEDED(SQLColumns(stmt, nullptr, 0, nullptr, 0, (SQLCHAR*)table.c_str(), SQL_NTS, nullptr, 0))) {
    error = Diagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return false;
  }
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    DbColumn column;
    std::string typeText, sizeText;
    // In an SQLColumns result 4 is the name, 5 the type code and 7 the size. They are read in
    // ascending order, as many drivers require of SQLGetData.
    ReadColumnText(stmt, 4, column.Name);
    ReadColumnText(stmt, 5, typeText);
    ReadColumnText(stmt, 7, sizeText);
    column.Type = TypeFromSql(static_cast<SQLSMALLINT>(std::atoi(typeText.c_str())),
                              static_cast<SQLULEN>(std::strtoull(sizeText.c_str(), nullptr, 10)), column.Length);
    columns.push_back(column);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  // SQLColumns answers an unknown table with an empty result, not an error, so it is recognised
  // here. This needs columns to be empty on entry.
  if (columns.empty()) {
    error = "The table " + table + " does not exist.";
    return false;
  }
  return true;
}

std::unique_ptr<DbStatement> OdbcBackend::Prepare(const std::string& sql, std::string& error) {
  if (!Connect(error)) return nullptr;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link_->dbc, &stmt))) {
    // A failed allocation leaves no statement handle to ask, so the message comes from the
    // connection.
    error = Diagnostics(SQL_HANDLE_DBC, link_->dbc);
    return nullptr;
  }
  // From here on the OdbcStatement owns the handle, and a failed Prepared frees it on return.
  auto statement = std::make_unique<OdbcStatement>(link_, stmt, sql);
  if (!statement->Prepared(error)) return nullptr;
  return std::make_unique<CountingStatement>(std::move(statement));
}

// Uses a short-lived environment of its own and needs no connection. When that environment cannot
// be allocated the list is simply empty.
std::vector<std::string> OdbcDataSources() {
  std::vector<std::string> out;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return out;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  SQLCHAR name[256], description[256];
  SQLSMALLINT nameLength = 0, descriptionLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength))) {
    out.emplace_back(reinterpret_cast<const char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return out;
}

}  // namespace kadro::platform::dbengine
