#include "database/TSeekOperator.h"

#include "services/TExtKadroError.h"
#include "platform/framework/TXOwl.h"
#include "variables/TVar.h"

TSeekOperator::TSeekOperator(TLabel* label)
    : TOperator(label), Database(std::make_unique<TKadroDatabase>(label)), Parameters(label) {
  OperatorKind = OpDatabaseLookup;
}

TSeekOperator::~TSeekOperator() {
  // The cursor reads through the definition: it goes first.
  Cursor.reset();
}

void TSeekOperator::BuildSQL() {
  TSelectInput in;
  for (const auto& param : Parameters) {
    in.ConditionFields.push_back(param->Field);
    in.ConditionOperators.push_back(param->OperatorText());
    // A condition that lost its variable keeps the placeholder of the name it had, which then
    // stops the query with a message naming it instead of matching more than asked.
    in.ConditionVariables.push_back(param->Variable ? (param->Variable->LongName.empty() ? std::string(param->Variable->Name)
                                                                                       : param->Variable->LongName)
                                                    : param->SavedVariableName);
  }
  for (const TKadroField& f : Fields)
    if (f.bSelected) in.Chosen.push_back(f.Name);
  in.DriverType = Database->DriverType;
  in.Table = TableName;
  in.Index = Index;
  in.AdvancedOrder = AdvancedOrder;
  in.Where = bUseFilter;
  in.Utf8Names = Database->HasUtf8FieldNames();
  SQL = BuildSelectStatement(in);
}

TKadroField* TSeekOperator::FindField(const std::string& name) {
  const int i = Fields.FindByName(name);
  return i < 0 ? nullptr : &Fields[i];
}

int TSeekOperator::RunQuery(long window) {
  if (!Cursor) Cursor = std::make_unique<TKadroCursor>(Database.get());
  const TBoundStatement statement = SubstituteVariables(SQL, *this);
  if (!statement.Ok) {
    ExtKadroError().Add(TKadroContents(statement.Error), TKadroContents("Database Module"));
    return -1;
  }
  try {
    return Cursor->OpenSQL(statement.Text, statement.Values, TableName, FieldDefs, SeekType, window, false,
                           Fields.GetItemsInContainer() > 0 ? &Fields : nullptr);
  } catch (const TXOwl&) {
    AddEngineErrorDetails();
    return -1;
  }
}
