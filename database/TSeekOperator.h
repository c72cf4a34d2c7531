// The database-lookup function (kind 4): reads records of one table or query through its database
// definition and record cursor and puts the values of the chosen fields into its output
// variables. Its conditions compare columns with the values of its input variables; each query
// goes to the engine as a statement with "?" markers and bound values, never as spliced text.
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
  // A new function of the label.
  TSeekOperator(TLabelCore* label, int32_t id);
  explicit TSeekOperator(TLabelCore* label) : TSeekOperator(label, -1) {}
  // The label reader's form: the common members of the plain function it made.
  explicit TSeekOperator(const TOperator& common);
  ~TSeekOperator() override;

  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  int StartLifetime(int quantity, bool force) override;
  int EndRun() override { return EndLifetime(); }
  int EndLifetime();
  void ReplaceVariable(TVar* oldVar, TVar* newVar) override;
  bool InputsReady() override;
  bool SelectsRecords() const override { return SeekType == 2; }
  bool KeepsSelectionOnInputChange() override;
  bool FiltersByInputs() const override { return bUseFilter; }
  void CopyFrom(const TOperator& other) override;
  // Before and after the variables of pasted functions are copied: links kept by name.
  void SaveLinksByName() override { StoreVariableNames(); }
  void RestoreLinksByName() override { RelinkVariables(); }
  void RenameSavedLink(const std::string& from, const std::string& to) override;
  void StoreVariableNames();
  void RelinkVariables();
  // Links one of this function's conditions to another label variable. The variable becomes an
  // input, the statement the function builds itself is built again (a statement the user wrote
  // follows with its placeholders when no other condition keeps the old variable), and the old
  // variable stops being an input once no condition reads it.
  void LinkCondition(TSeekParam& condition, TVar* var);
  // Whether the condition is one of this function's.
  bool HasCondition(const TSeekParam& condition) const;
  int GetDescriptionText(char* buffer, int size, bool append) const override;
  // The function has no export code.
  int GetExportCode() const { return 0; }
  // The printer-driver text of a value the printer keeps: left as it is.
  void GetDriverText(std::string&) const {}
  // The in-band reference to an output variable kept by the printer; empty for any other variable.
  void GetVariableDriverText(const TVar* v, std::string& out) const;

  // Rebuilds SQL from the definition, the chosen fields and the conditions (CustomSQL unchanged).
  void BuildSQL();
  // The first field whose name is exactly this, or null.
  TKadroField* FindField(const std::string& name);
  int FindFieldIndex(const std::string& name) const { return Fields.FindByName(name); }
  // Runs SQL with the current values of the input variables on the function's cursor (made on
  // first use). -1 with the reason queued as error details when the statement cannot run.
  int RunQuery(long window);
  // The engine's record selection (seek type 2): number of records selected, 0 or -1.
  int DoSelectRecords(long window);
  int GetSelectedRecordCount() const;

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
  bool NeedQuery = false;
  int32_t RecordsRead = 0;
  bool Navigating = false;
  bool ReuseCursor = false;
  bool KeepCursor = false;
  bool ReopenCursor = false;
  bool ShowSelection = false;
  bool InSelection = false;
  TKadroContents LastInputKey;
  std::string SavedSelection;
  bool FieldsUnbound = true;
  // The last statement a query ran with its values: a kept cursor reopens on it.
  TBoundStatement LastStatement;

 private:
  // Takes the cursor's record selection as the one the label keeps; a new one marks the label
  // changed.
  void KeepSelection();
  // The cursor holds a selection of records (seek type 2, not empty).
  bool HasOpenSelection() const;
  int NormalEvaluate();
  int CheckEvaluate();
  // Opens the result for this evaluation; the answer of OpenSQL/OpenTable, or 0 without a query.
  // A failure the engine raises while a statement opens is passed on (TXOwl).
  int Query(int seekType, bool check, TBoundStatement& sample, bool& hadWords);
  void FetchFieldTypes();
  void WriteFields(TIO& io, int version) const;
  // Reads the records to join: one list entry per field, in Fields order.
  std::vector<std::string> Collect(bool decodeSeparator);
  // The value of one field for its variable, number pictures applied. False: the field could not
  // be read.
  bool FieldValue(const TKadroField& field, TVar* v, const std::vector<std::string>* joined, int j,
                  std::string& value);
  void TakeQuantity();
  bool AnyOutputInUse() const;
  void AddD1() const;
  void AddD2() const;
  std::string InputKey() const;
  bool Recalculating() const;
  bool RenderingPreview() const;
  long LabelWindow() const;
};

// Lets the label reader make database lookups from their kind code.
void RegisterLookupFunction();
