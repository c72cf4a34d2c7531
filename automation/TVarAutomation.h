// The automation face of a variable ("IVar"). Members keep their fixed dispatch ids, so a
// client's numbers stay valid as further members join the table.
#pragma once

#include "platform/ole/TAutoClass.h"

class TVar;

extern TAutoClass* kadroVarClass;

struct TVarAutomation {
  static TAutoSymbol* Table();
  // The variable, kept by its label (release mode 0); empty for none.
  static TAutoDescriptor Describe(TVar* variable);
};
