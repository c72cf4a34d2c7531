// "ARDS5.DBSession": the database engine's automation server, on the engine of platform/dbengine.
// Three objects answer by dispatch id: the session, a database it opens, and a data set (table
// or query) the database opens. Errors of the engine show in the session's last error code and
// text; a member that cannot be served at all is refused (ok = false), which the client raises.
//
// Session: 1 Initialize, 2 SelectDataSource (the data-source dialog, TDataSourceDialog),
// 3 BrowseTable (a file chooser: a SQLite file, or a text file, whose folder becomes a text
// database and whose name the table), 4 OpenDatabase (connects nothing), 7 LastErrorCode,
// 12 BrowseMode, 201 BuildConnection (a file driver given a folder or a text file builds a text
// database), 202 GetDefaultConnection, 203 GetLastErrorText, 204 GetDataSourceList,
// 205 GetDataSourceConnection, 206 and 207 kept.
// Database: 1 Connect, 2 Disconnect, 5 OpenTable, 6 OpenQuery (both take a text table's field
// definitions), 7 IsFileDatabase, 9 IsTextDatabase, 12 HasTableChoice, 13 EditQuery (the
// field-definition editor of a text table, TFieldDefDialog), 14 PrepareTable, 16 EngineFlag,
// 201 GetTableList, 202 GetFields (asks for field definitions for a text table with neither a
// schema nor definitions), 203 GetTableInfo (the file of a file table), 206 Unattended, and two
// of the engine's own:
// 301 ClearQueryValues and 302 AddQueryValue (long kind: 0 text, 1 number, 2 other; string value):
// the values the next OpenQuery binds to its "?" markers, in order.
// Data set: 1 Close, 4 First, 5 Next, 6 Prior, 7 Last, 8 Bof, 9 Eof, 10 GetBookmark,
// 11 GotoBookmark, 12 Activate, 13 FreeBookmark, 20 SelectRecords (the record selection,
// TRecordSelectDialog; the selection text is DbRecordSelection's), 21 EndSelection,
// 22 IsWideField, 23 GetWideValue, 24 GetValue.
// Field definitions the user gives a text table last for the session.
//
// No text the engine returns holds a password: "PWD=" and "Password=" values are replaced.
#pragma once

#include "platform/ole/TAutoDispatch.h"

#include <map>
#include <memory>
#include <string>

namespace kadro::platform {

// The last error of a session, shared by its databases and data sets.
struct DbEngineError {
  int32_t code = 0;
  std::string text;
  void Clear() {
    code = 0;
    text.clear();
  }
  void Set(int32_t c, const std::string& t);
};

class DbSessionServer : public TAutoDispatch {
 public:
  DbSessionServer();
  TAutoVal Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) override;

 private:
  std::shared_ptr<DbEngineError> error_;
  std::shared_ptr<std::map<std::string, std::string>> textDefinitions_;
  int32_t browseMode_ = 0;
  int32_t prop206_ = 0;
};

// The connection text of a database file a user chose or typed: a folder or a text file (".csv",
// ".txt", ".tab") makes a text database of its folder, the text file's name its file mask and
// table; anything else a SQLite file. `table` is the table of a text file, else empty.
std::string FileConnection(const std::string& path, std::string& table);

// Field and table names from a client: one byte per 16-bit unit when they read so as UTF-8,
// else UTF-16.
std::string NameFromClient(const std::u16string& name);
// Bytes as one 16-bit unit each.
std::u16string BytesToUnits(const std::string& bytes);

}  // namespace kadro::platform
