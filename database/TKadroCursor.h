// A database-lookup function's window on one result of the engine (a table or a query), opened
// through the function's database definition; also writes the schema file of a text table.
#pragma once

#include "services/TISessionProxy.h"
#include "database/TKadroField.h"
#include "platform/utility/TKadroContents.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TKadroDatabase;

// A value for one "?" marker of a query, bound by the engine (never spliced into the text).
struct TBoundValue {
  enum Kind : int32_t { Text = 0, Number = 1, Other = 2 };
  Kind kind = Text;
  std::string text;
  bool operator==(const TBoundValue&) const = default;
};

class TKadroCursor {
 public:
  explicit TKadroCursor(TKadroDatabase* database);
  ~TKadroCursor();
  TKadroCursor(const TKadroCursor&) = delete;
  TKadroCursor& operator=(const TKadroCursor&) = delete;

  // 0 ready, -1 the engine failed (details queued), -2 the selection was refused, 1 nothing selected.
  int OpenTable(const std::string& table, const std::string& fieldDefs, int seekType, long window,
                bool eachRecord, const TFieldArray* records);
  // The same for a query whose "?" markers take the values in order. Automation failures of the
  // engine reach the caller as TXOwl.
  int OpenSQL(const std::string& query, const std::vector<TBoundValue>& values, const std::string& table,
              const std::string& fieldDefs, int seekType, long window, bool eachRecord, const TFieldArray* records);
  int SelectRecords(long window, bool eachRecord);
  bool Close();
  bool IsEmpty();
  bool First();
  bool Last();
  bool Prior();
  bool Next();
  bool ReadField(const std::string& name, TKadroContents& value);
  void SetFields(const TFieldArray& records);
  void SaveBookmark();
  void RestoreBookmark();
  uint16_t GetFieldType(const std::string& name) const;
  // Writes the schema file of a text table beside it (see the .cpp for the names). fieldDefs are
  // the label's own field definitions of the table, when it has some: the schema says as they do
  // whether the first line names the fields.
  void WriteSchemaFile(const std::string& table, const TFieldArray* records, bool force,
                       const std::string& fieldDefs = {});
  // The schema file's path and section for a table, or false when the table name could lead
  // out of the folder.
  static bool SchemaFileName(const std::string& folder, const std::string& table, std::string& path,
                             std::string& section);

  bool Open = false;
  TKadroDatabase* Database;
  std::unique_ptr<TIArDataSetProxy> EngineDataSet;
  int32_t SeekType = 0;
  int32_t RecordCount = 0;
  long ParentWindow = 0;
  TFieldArray Fields{10, 10};
  std::string Selection;
  std::optional<long> Bookmark;
  bool Fresh = false;

 private:
  // Steps 3 to 6 of opening, after the data set came from the engine.
  int Activate(std::shared_ptr<TAutoDispatch> set, const std::string& table, long window, bool eachRecord,
               const TFieldArray* records, bool catchFailures);
  bool Moved(long (TIArDataSetProxy::*move)());
};
