// The automation faces of a label's database lookups: the list of lookups ("IDatabaseList"), one
// lookup ("IDatabase": IFunction, the definition's IDBDef and its own members), its conditions
// ("IParameterList", "IDBParameter") and its fields ("IFieldList", "IDBField").
//
// What a client is handed and who frees it:
//  - the lookup list is a view made per request and freed on release (mode 1);
//  - lookups, their field array and condition list stay the label's (mode 0);
//  - a field is handed out as a copy freed on release (mode 1); the copy holds its label weakly
//    and finds its variable by ID, so it never reaches a variable the label deleted;
//  - a condition made by Create belongs to no list and is freed on release (mode 1).
#pragma once

#include "platform/ole/TAutoClass.h"

class TDatabases;
class TFieldArray;
class TKadroDatabase;
class TSeekOperator;
class TSeekParams;

extern TAutoClass* kadroDatabaseListClass;
extern TAutoClass* kadroDatabaseClass;
extern TAutoClass* kadroDBDefClass;
extern TAutoClass* kadroParameterListClass;
extern TAutoClass* kadroDBParameterClass;
extern TAutoClass* kadroFieldListClass;
extern TAutoClass* kadroDBFieldClass;

struct TDatabaseAutomation {
  static TAutoSymbol* ListTable();
  static TAutoSymbol* DatabaseTable();
  static TAutoSymbol* DBDefTable();
  static TAutoSymbol* ParameterListTable();
  static TAutoSymbol* ParameterTable();
  static TAutoSymbol* FieldListTable();
  static TAutoSymbol* FieldTable();
  // A new view of the label's lookups, freed when the client releases it.
  static TAutoDescriptor DescribeNewList(TDatabases* view);
  static TAutoDescriptor Describe(TSeekOperator* lookup);
};
