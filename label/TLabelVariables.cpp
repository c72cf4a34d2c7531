// The label's recomputation of its functions after a variable changed.
#include <vector>

#include "functions/FunctionRun.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "services/TExtKadroError.h"
#include "variables/EvaluationOrder.h"
#include "variables/TVar.h"

void TLabel::EvaluateAllFunctions() {
  // A refresh while designing: lookups read a sample record and ask for no record selection.
  // Its own failures are dropped; details pending for a report (a print run that just failed)
  // are kept for it.
  struct Restore {
    TLabel* label;
    bool recalculating;
    TExtKadroError pending;
    ~Restore() {
      label->Recalculating = recalculating;
      ExtKadroError() = pending;
    }
  } restore{this, Recalculating, ExtKadroError()};
  Recalculating = true;
  const int highest = ComputeEvaluationLevels(this);
  auto compute = [](TOperator* f) {
    int id = f->StartLifetime(1, false);
    if (id == 0) id = EvaluateFunction(*f);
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
