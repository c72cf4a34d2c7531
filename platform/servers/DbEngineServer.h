// "ARDS5.DBSession": the database engine's automation server, on the engine of platform/dbengine.
// Three objects answer by dispatch id: the session, a database it opens, and a data set (table
// or query) the database opens. Errors of the engine show in the session's last error code and
// text; a member that cannot be served at all is refused (ok = false), which the client raises.
//
// Session: 1 Initialize, 2 SelectDataSource, 3 BrowseTable (both answer 1 "cancelled": the
// engine's dialogs are not there yet), 4 OpenDatabase (connects nothing), 7 LastErrorCode,
// 12 BrowseMode, 201 BuildConnection, 202 GetDefaultConnection, 203 GetLastErrorText,
// 204 GetDataSourceList, 205 GetDataSourceConnection, 206 and 207 kept.
// Database: 1 Connect, 2 Disconnect, 5 OpenTable, 6 OpenQuery, 7 IsFileDatabase, 9 IsTextDatabase,
// 12 HasTableChoice, 13 EditQuery (answers 0), 14 PrepareTable, 16 EngineFlag, 201 GetTableList,
// 202 GetFields, 203 GetTableInfo, 206 Unattended, and two of the engine's own:
// 301 ClearQueryValues and 302 AddQueryValue (long kind: 0 text, 1 number, 2 other; string value):
// the values the next OpenQuery binds to its "?" markers, in order.
// Data set: 1 Close, 4 First, 5 Next, 6 Prior, 7 Last, 8 Bof, 9 Eof, 10 GetBookmark,
// 11 GotoBookmark, 12 Activate, 13 FreeBookmark, 20 SelectRecords (answers -1 "cancelled"),
// 21 EndSelection, 22 IsWideField, 23 GetWideValue, 24 GetValue.
//
// No text the engine returns holds a password: "PWD=" and "Password=" values are replaced.
#pragma once

#include "platform/ole/TAutoDispatch.h"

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
  int32_t browseMode_ = 0;
  int32_t prop206_ = 0;
};

// Field and table names from a client: one byte per 16-bit unit when they read so as UTF-8,
// else UTF-16.
std::string NameFromClient(const std::u16string& name);
// Bytes as one 16-bit unit each.
std::u16string BytesToUnits(const std::string& bytes);

}  // namespace kadro::platform
