/*
 * Copies a function's identity and settings into a new one whose TAutoServed part is built fresh,
 * not taken from the source.
 */
#include "variables/TVarFunction.h"

#include <cstring>

TVarFunction::TVarFunction(const TVarFunction& other)
    : TAutoServed(),
      ID(other.ID),
      OperatorKind(other.OperatorKind),
      Label(other.Label),
      InVars(other.Label, false),
      OutVars(other.Label, false),
      Level(other.Level),
      BasedOnQuantity(other.BasedOnQuantity),
      bCollect(other.bCollect) {
  std::memcpy(Name, other.Name, sizeof Name);
}
