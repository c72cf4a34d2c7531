// The label's variables and functions: their recomputation and their parts of the label file.
#include <algorithm>

#include "app/ErrorReport.h"
#include "app/TExtKadroError.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "variables/EvaluationOrder.h"
#include "variables/TVar.h"

// ---------------------------------------------------------------------------------------------
// Recomputation

void TLabel::PropagateVariable() {
  const int highest = ComputeEvaluationLevels(this);
  auto compute = [this](TOperator* f) {
    int id = f->StartLifetime(1, false);
    if (id == 0) id = f->Evaluate();
    if (id == 0) return;
    for (TVar* out : f->OutVars) out->Value = TKadroContents(std::string());
    ExtKadroError().Clear();
  };
  const std::vector<TOperator*> functions = Functions.All();
  for (int level = 1; level <= highest; ++level)
    for (TOperator* f : functions)
      if (f->Level == level && f->IsUsed(false)) compute(f);
  for (TOperator* f : functions)
    if (f->OperatorKind == OpDatabaseLookup && f->Level == -1 && f->IsUsed(false)) compute(f);
}
