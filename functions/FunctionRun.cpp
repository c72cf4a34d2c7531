/*
 * Drives the functions of a label through a print run: StartFunctionRun first, then
 * ComputeFunctionsForLabel and AdvanceFunctionLifetimes as labels are printed, and EndFunctionRun
 * last. The computing step relies on the variables' Changed flags, which carry a change from one
 * level to the next and are cleared at the end.
 */
#include "functions/FunctionRun.h"

#include "functions/TOperator.h"
#include "platform/framework/TXOwl.h"
#include "services/TExtKadroError.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"

namespace {
constexpr int kEngineFailure = 1087;
}  // namespace

// Only TXOwl is turned into a message; other exceptions pass through to the caller.
int EvaluateFunction(TOperator& f) {
  try {
    return f.Evaluate();
  } catch (const TXOwl& e) {
    ExtKadroError().Add(TKadroContents(std::string(e.what())), TKadroContents("Database Module"));
    return kEngineFailure;
  }
}

int StartFunctionRun(TLabelCore* label, int quantity) {
  for (TOperator* f : varlink::Functions(label))
    if (f->IsUsed(false))
      if (const int id = f->StartLifetime(quantity, false)) return id;
  return 0;
}

int ComputeFunctionsForLabel(TLabelCore* label, int highest, int quantity) {
  const std::vector<TOperator*> functions = varlink::Functions(label);
  std::vector<TOperator*> used;
  for (TOperator* f : functions)
    if (f->IsUsed(false)) {
      // Cleared for all used functions before any level runs, because the flag is what limits each
      // to one computation per label.
      f->IsChecked = false;
      used.push_back(f);
    }
  int answer = 0;
  for (int level = 1; level <= highest && answer == 0; ++level)
    for (TOperator* f : used) {
      if (f->Level != level) continue;
      bool due = false;
      if (f->InVars.Empty()) {
        due = f->IsLifetimeDue(quantity);
      } else {
        // One changed input suffices. If a level 1 function writes a variable that a level 2
        // function reads, the latter becomes due in the same call.
        for (TVar* v : f->InVars) due = due || v->Changed;
      }
      if (!due) continue;
      f->SetLifetimeCount(0);
      // A recomputed output counts as changed for the functions of the higher levels.
      // A print run computes the label itself: the guarded form is the function check's, which
      // a lookup answers without moving on to the next record.
      if (f->IsChecked) continue;
      f->IsChecked = true;
      // The break leaves this level and the loop condition ends the others, so later functions are
      // not computed; the Changed flags are still cleared below.
      if ((answer = EvaluateFunction(*f)) != 0) break;
      for (TVar* out : f->OutVars) out->Changed = true;
    }
  if (TVars* vars = varlink::Vars(label))
    for (TVar* v : *vars) v->Changed = false;
  return answer;
}

void AdvanceFunctionLifetimes(TLabelCore* label, int labels) {
  for (TOperator* f : varlink::Functions(label)) f->AdvanceLifetime(labels);
}

// Unlike the start, a failure does not stop the loop: with answers 0, 5 and 7 all three functions
// are ended and 5 is returned.
int EndFunctionRun(TLabelCore* label) {
  int answer = 0;
  for (TOperator* f : varlink::Functions(label))
    if (f->IsUsed(false))
      if (const int id = f->EndRun(); id && !answer) answer = id;
  return answer;
}
