// The lookup statement: names tested and quoted for the driver, the SELECT built from the
// function's definition with ":" + variable name placeholders, and at each query the
// placeholders turned into "?" markers with their values, which the engine binds.
#pragma once

#include "database/TKadroCursor.h"

#include <string>
#include <vector>

class TSeekOperator;

// Whether the name can stand in SQL without quotes. Besides reserved words, a leading digit and
// the characters that separate SQL words, quotes, brackets, ';' and control characters make a
// name not plain; "$" and "." only when allowDotAndDollar is off.
bool IsPlainIdentifier(const std::string& name, bool allowDotAndDollar);
void EscapeColons(std::string& name);
std::string EscapeSingleQuotes(const std::string& text);
std::string SplitDescending(const std::string& item, bool& descending);

struct TSelectInput {
  std::string DriverType;
  std::string Table;
  std::vector<std::string> Chosen;
  std::string Index;
  std::string AdvancedOrder;
  std::vector<std::string> ConditionFields;
  std::vector<std::string> ConditionVariables;
  std::vector<std::string> ConditionOperators;
  bool Where = false;
  bool Utf8Names = false;
};
std::string BuildSelectStatement(const TSelectInput& input);

// A statement ready for the engine: "?" markers and their values in order, or the reason why
// it cannot run.
struct TBoundStatement {
  bool Ok = true;
  std::string Text;
  std::vector<TBoundValue> Values;
  std::string Error;
};
TBoundStatement SubstituteVariables(const std::string& statement, TSeekOperator& function);
// The statement cut before its conditions, asking for its first row only: "SELECT TOP 1 ..." for
// SQL Server, "... LIMIT 1" for the other engines (SQLite, PostgreSQL), which refuse TOP.
std::string MakeTopOneStatement(const std::string& statement, const std::string& driverType = "SQL Server");
// The same on a bound statement: the values of the markers cut away go with them.
TBoundStatement MakeTopOneStatement(const TBoundStatement& statement, const std::string& driverType = "SQL Server");
