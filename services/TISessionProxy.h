// Automation clients of the database engine ("ARDS5.DBSession"): the session, an open database
// and a data set. Every member goes by its fixed dispatch id; a call the engine refuses raises
// TXOwl, which no proxy catches. The database parts reach the engine through SessionProxy and
// take a null pointer for an engine that is not there.
#pragma once

#include "platform/ole/TAutoProxy.h"

#include <memory>
#include <string>

class TISessionProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "ARDS5.DBSession";
  // Member 1: product code, language id, HTML Help file. Throws on failure.
  long Initialize(long product, long languageId, const std::u16string& helpFile);
  // Property 206 put; throws on failure.
  void PutProp206(long value);
  // Member 207 with one integer; throws on failure.
  void Call207(long value);

  long SelectDataSource(long window, std::string& connection);                       // 2
  long BrowseTable(long window, std::string& connection, std::string& table);        // 3
  std::shared_ptr<TAutoDispatch> OpenDatabase(const std::string& connection);        // 4
  long LastErrorCode();                                                              // 7
  void PutBrowseMode(long mode);                                                     // 12
  void BuildConnection(const std::string& driver, const std::string& database, const std::string& password,
                       short browsable, short delimited, char delimiter, char separator,
                       const std::string& fileMask, std::string& connection);        // 201
  void GetDefaultConnection(std::string& connection);                                // 202
  void GetLastErrorText(std::string& text);                                          // 203
  void GetDataSourceList(std::string& list);                                         // 204
  void GetDataSourceConnection(const std::string& name, std::string& connection);    // 205
};

// One open database of the engine.
class TIArDatabaseProxy : public TAutoProxy {
 public:
  long Connect(long window);                                                                   // 1
  long Disconnect(long window);                                                                // 2
  std::shared_ptr<TAutoDispatch> OpenTable(long window, const std::string& table, const std::string& defs);  // 5
  std::shared_ptr<TAutoDispatch> OpenQuery(long window, const std::string& query, const std::string& defs);  // 6
  long IsFileDatabase();                                                                       // 7
  long IsTextDatabase();                                                                       // 9
  long HasTableChoice();                                                                       // 12
  long EditQuery(long window, const std::string& table, std::u16string& query);                // 13
  long PrepareTable(long window, const std::string& table, const std::string& documentPath, long apply,
                    std::string& connection);                                                  // 14
  long EngineFlag();                                                                           // 16
  void GetTableList(std::string& list);                                                        // 201
  void GetFields(const std::string& table, long& needsQuery, std::u16string& fields);          // 202
  void GetTableInfo(const std::string& table, std::string& info);                              // 203
  void PutUnattended(bool unattended);                                                         // 206
  // The engine's own: the values the next OpenQuery binds to its "?" markers, in order
  // (kind 0 text, 1 number, 2 other).
  void ClearQueryValues();                                                                     // 301
  void AddQueryValue(long kind, const std::string& value);                                     // 302
};

// One result set (table or query) of the engine.
class TIArDataSetProxy : public TAutoProxy {
 public:
  long Close();                                                                                // 1
  long First();                                                                                // 4
  long Next();                                                                                 // 5
  long Prior();                                                                                // 6
  long Last();                                                                                 // 7
  long Bof();                                                                                  // 8
  long Eof();                                                                                  // 9
  long GetBookmark();                                                                          // 10
  long GotoBookmark(long bookmark);                                                            // 11
  long Activate(long window);                                                                  // 12
  long FreeBookmark(long bookmark);                                                            // 13
  long SelectRecords(long window, long eachRecord, long selectFlag, std::string& selection);   // 20
  void EndSelection();                                                                         // 21
  long IsWideField(const std::u16string& name);                                                // 22
  long GetWideValue(const std::u16string& name, std::u16string& value);                        // 23
  long GetValue(const std::u16string& name, std::u16string& value);                            // 24
};

// The session of the run; null while the engine is not there.
extern std::unique_ptr<TISessionProxy> SessionProxy;
