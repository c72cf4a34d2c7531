#include "variables/EvaluationOrder.h"

#include <algorithm>
#include <string>

#include "services/RunLog.h"
#include "functions/TOperator.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"

namespace {

bool IsComputed(const TVar* v) {
  auto computed = [](int kind) {
    return kind == VarFunctionOutput || kind == VarDatabaseOutput || kind == VarExternalOutput;
  };
  return computed(v->InputType) || (v->InputType == VarGiven && computed(v->SavedKind));
}

}  // namespace

int ComputeEvaluationLevels(TLabelCore* label) {
  TVars* vars = varlink::Vars(label);
  const std::vector<TOperator*> functions = varlink::Functions(label);
  TVar* quantity = nullptr;
  if (vars)
    for (TVar* v : *vars) {
      v->Changed = false;
      v->Level = IsComputed(v) ? -1 : 0;
      if (v->VarQuantity) quantity = v;
    }
  for (TOperator* f : functions) f->Level = -1;

  int maximum = 0;
  bool changed = true;
  while (changed) {
    changed = false;
    for (TOperator* f : functions) {
      if (f->Level != -1 || !f->IsUsed(false)) continue;
      int a = 0;
      bool placeable = true;
      for (TVar* input : f->InVars) {
        if (input->Level == -1) placeable = false;
        a = std::max(a, input->Level);
      }
      // The quantity counts as an input unless it is itself computed from this function, which
      // would be the cycle quantity -> function -> quantity.
      if (quantity && f->BasedOnQuantity && !quantity->DependsOnFunction(f)) {
        if (quantity->Level == -1) placeable = false;
        a = std::max(a, quantity->Level);
      }
      if (!placeable) continue;
      f->Level = a + 1;
      maximum = std::max(maximum, a + 1);
      for (TVar* out : f->OutVars) out->Level = a + 1;
      changed = true;
    }
  }
  // Functions on a cycle are never computed; the trace names them so that a label whose values
  // stay empty can be understood.
  std::string unplaced;
  for (TOperator* f : UnplacedFunctions(label)) unplaced += (unplaced.empty() ? "" : ", ") + std::string(f->Name);
  if (!unplaced.empty()) WriteRunLog("Functions without evaluation level: %s\r\n", unplaced.c_str());
  return maximum;
}

std::vector<TOperator*> UnplacedFunctions(TLabelCore* label) {
  std::vector<TOperator*> out;
  for (TOperator* f : varlink::Functions(label))
    if (f->Level == -1 && f->IsUsed(false)) out.push_back(f);
  return out;
}
