// The automation face of a variable list ("IVariableList"): the label's own list or a function's
// input or output list, each kept by its owner (release mode 0).
#pragma once

#include "platform/ole/TAutoClass.h"

#include <string>

class TVars;

extern TAutoClass* kadroVarListClass;

struct TVarListAutomation {
  static TAutoSymbol* Table();
  static TAutoDescriptor Describe(TVars* list);
  // Gives values to variables of `list` from lines "name=value" (CR LF between lines, '"' quotes):
  // 0, or the id of the first refusal (1140 for an unknown name); earlier lines keep their values.
  static int SetValues(TVars& list, const std::u16string& values);
};
