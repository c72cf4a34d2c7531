/*
 * Turns a kind code into a function object of the matching class, built from the common part.
 * Makers registered at run time are looked up first, and the fixed switch answers for the rest, so
 * a registered maker also takes precedence over a built-in kind.
 */
#include "functions/FunctionKinds.h"

#include "functions/TAlgoOperator.h"
#include "functions/TConcOperator.h"
#include "functions/TDateAddOperator.h"
#include "functions/TEan128Operator.h"
#include "functions/TEuroOperator.h"
#include "functions/TExternalOperator.h"
#include "functions/TLinFuncOperator.h"
#include "functions/TSubsetOperator.h"

#include <map>

namespace {

// The map is created on the first call, so a maker may be registered even during static
// initialization, whatever the order of the source files.
std::map<int, FunctionMaker>& RegisteredKinds() {
  static std::map<int, FunctionMaker> makers;
  return makers;
}

}  // namespace

// A second registration for a kind replaces the first; a null maker sends the kind back to the
// switch.
void RegisterFunctionKind(int kind, FunctionMaker maker) { RegisteredKinds()[kind] = maker; }

std::unique_ptr<TOperator> MakeFunctionOfKind(const TOperator& common, int kind) {
  if (const auto it = RegisteredKinds().find(kind); it != RegisteredKinds().end() && it->second != nullptr)
    return it->second(common);
  switch (kind) {
    case OpConcatenation: return std::make_unique<TConcOperator>(common);
    case OpSubset: return std::make_unique<TSubsetOperator>(common);
    case OpLinear: return std::make_unique<TLinFuncOperator>(common);
    case OpGs1128: return std::make_unique<TEan128Operator>(common);
    case OpCheckDigit: return std::make_unique<TAlgoOperator>(common);
    case OpDateAdd: return std::make_unique<TDateAddOperator>(common);
    case OpCurrency: return std::make_unique<TEuroOperator>(common);
    case OpExternal: return std::make_unique<TExternalOperator>(common);
    default: return std::make_unique<TOperator>(common);
  }
}
