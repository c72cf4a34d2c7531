// The database-lookup function: reads records of one table or query through its database
// definition and record cursor. Here: its definition, fields, conditions and the statement it
// builds and runs; its evaluation in print runs comes with the function engine.
#pragma once

#include "database/SqlBuilder.h"
#include "database/TKadroCursor.h"
#include "database/TKadroDatabase.h"
#include "database/TSeekParam.h"
#include "functions/TOperator.h"

#include <memory>
#include <string>

class TSeekOperator : public TOperator {
 public:
  explicit TSeekOperator(TLabel* label);
  ~TSeekOperator() override;

  // Rebuilds SQL from the definition, the chosen fields and the conditions (CustomSQL unchanged).
  void BuildSQL();
  // The first field whose name is exactly this, or null.
  TKadroField* FindField(const std::string& name);
  // Runs SQL with the current values of the input variables on the function's cursor (made on
  // first use). -1 with the reason queued as error details when the statement cannot run.
  int RunQuery(long window);

  std::unique_ptr<TKadroDatabase> Database;
  std::string TableName;
  TFieldArray Fields = TFieldArray::ForFunction();
  std::string FieldDefs;
  int32_t nFields = 0;
  std::string Index;
  std::string AdvancedOrder;
  std::string SQL;
  bool CustomSQL = false;
  TSeekParams Parameters;
  int32_t SkipRecords = 0;
  bool bUseFilter = false;
  int32_t SeekType = 1;
  std::unique_ptr<TKadroCursor> Cursor;
};
