// The automation faces of a label's functions: the label's function list ("IFunctionList"), one
// function ("IFunction") and an external function ("IExtFunction", IFunction and its own
// members). Every object handed out stays the label's (release mode 0).
#pragma once

#include "platform/ole/TAutoClass.h"

class TOperator;
class TOperators;

extern TAutoClass* kadroFunctionListClass;
extern TAutoClass* kadroFunctionClass;
extern TAutoClass* kadroExtFunctionClass;

struct TFunctionAutomation {
  static TAutoSymbol* ListTable();
  static TAutoSymbol* FunctionTable();
  static TAutoSymbol* ExtFunctionTable();
  static TAutoDescriptor DescribeList(TOperators* list);
  // Always IFunction, whatever the kind (FindByID's answer).
  static TAutoDescriptor Describe(TOperator* function);
  // The face of its kind: IExtFunction for an external function, else IFunction (the answer of
  // Item, FindByName and CreateExternalFunction).
  static TAutoDescriptor DescribeByKind(TOperator* function);
};
