// How a variable is linked to the rest of its label: the objects that show it, the functions it
// feeds and the function that produces it; and the recomputation that follows a change.
#include <algorithm>
#include <set>

#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "variables/TVarFunction.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"

namespace {

constexpr int kObjectStatusHidden = 2;
// A function's warning that its value is not complete yet; the walk takes it as success.
constexpr int kNotCompleteYet = 1580;

bool DependsOnVarVisit(const TVar* v, const TVar* other, std::set<const TVarFunction*>& seen) {
  TVarFunction* source = v->GetSourceFunction();
  if (!source || !other || !seen.insert(source).second) return false;
  for (TVar* input : source->InVars) {
    if (input->ID == other->ID) return true;
    if (input != v && DependsOnVarVisit(input, other, seen)) return true;
  }
  return false;
}

bool DependsOnFunctionVisit(const TVar* v, const TVarFunction* f, std::set<const TVarFunction*>& seen) {
  if (!f || !seen.insert(f).second) return false;
  for (TVar* out : f->OutVars) {
    if (out == v || out->ID == v->ID) return true;
    for (TVarFunction* consumer : out->Consumers)
      if (DependsOnFunctionVisit(v, consumer, seen)) return true;
  }
  return false;
}

bool IsInputOfKind(const TVar* v, int kind) {
  for (TVarFunction* f : varlink::Functions(v->Label))
    if (f->OperatorKind == kind && f->HasInput(v->ID)) return true;
  return false;
}

// The functions on the current walk: a function met again is on a cycle and is not entered.
std::set<const TVarFunction*>& FunctionsOnWalk() {
  static std::set<const TVarFunction*> onWalk;
  return onWalk;
}
std::set<const TVarFunction*>& FunctionsOnUpdate() {
  static std::set<const TVarFunction*> onUpdate;
  return onUpdate;
}

int RecalcOutputs(TVar* var, TVarFunction& f);

// RecalcConsumers without the final report.
int RecalcWalk(TVar* var) {
  for (TVarFunction* f : std::vector<TVarFunction*>(var->Consumers)) {
    if (!FunctionsOnWalk().insert(f).second) continue;
    struct Leave {
      TVarFunction* f;
      ~Leave() { FunctionsOnWalk().erase(f); }
    } leave{f};
    if (f->KeepsSelectionOnInputChange()) continue;
    f->EndRun();
    // A look-up of a record selection is read again only when a label needs it.
    if (f->SelectsRecords()) {
      if (int outId = RecalcOutputs(var, *f)) return outId;
      continue;
    }
    if (int id = f->StartLifetime(1, false)) return id;
    int id = 0;
    if (var->Label) {
      const bool filling = varlink::FillingPreview(var->Label);
      varlink::SetFillingPreview(var->Label, true);
      id = f->EvaluateNow();
      varlink::SetFillingPreview(var->Label, filling);
    } else {
      id = f->EvaluateNow();
    }
    if (id == kNotCompleteYet) {
      ExtKadroError().Clear();
      id = 0;
    }
    if (id) return id;
    if (int outId = RecalcOutputs(var, *f)) return outId;
  }
  return 0;
}

int RecalcOutputs(TVar* var, TVarFunction& f) {
  for (TVar* out : f.OutVars)
    if (out != var)
      if (int outId = RecalcWalk(out)) return outId;
  return 0;
}

}  // namespace

bool TVar::DependsOnVar(const TVar* other) const {
  std::set<const TVarFunction*> seen;
  return DependsOnVarVisit(this, other, seen);
}

bool TVar::DependsOnFunction(const TVarFunction* function) const {
  std::set<const TVarFunction*> seen;
  return DependsOnFunctionVisit(this, function, seen);
}

bool TVar::IsShownByObject(TLabelCore* label) const {
  for (const TVarObjectView& o : varlink::Objects(label))
    if ((o.FirstVariable && o.FirstVariable->ID == ID) || (o.SecondVariable && o.SecondVariable->ID == ID))
      return true;
  return false;
}

bool TVar::IsShownByPrinterElement(TLabelCore* label) const {
  for (const TVarObjectView& o : varlink::Objects(label)) {
    const bool shows =
        (o.FirstVariable && o.FirstVariable->ID == ID) || (o.SecondVariable && o.SecondVariable->ID == ID);
    if (shows && o.PrinterNative) return true;
  }
  // The tag is written by the printer from the label it keeps.
  return varlink::ExportingLabel(label) && varlink::RFIDUses(label, this);
}

bool TVar::IsUnused() const {
  for (const TVarObjectView& o : varlink::Objects(Label))
    if (o.FirstVariable && o.FirstVariable->ID == ID && o.Status != kObjectStatusHidden) return false;
  for (TVarFunction* f : varlink::Functions(Label))
    if (f->HasInput(ID) && f->IsUsed(false)) return false;
  return !varlink::RFIDUses(Label, this);
}

bool TVar::IsOutputOfOtherFunction(const TVarFunction* function) const {
  for (TVarFunction* f : varlink::Functions(Label)) {
    if (function && f->ID == function->ID) continue;
    if (f->HasOutput(ID)) return true;
  }
  return false;
}

bool TVar::IsPrinterClockInConcat() const {
  return InputType == VarPrinterClock && IsInputOfKind(this, OpConcatenation);
}

bool TVar::IsPromptInConcat() const { return InputType == VarPrompted && IsInputOfKind(this, OpConcatenation); }

bool TVar::IsValueReady() const {
  if (InputType == VarStored) return true;
  if (TVarFunction* source = GetSourceFunction()) return source->InputsReady();
  if (GetLifetimeLabels(varlink::RunQuantity(Label)) > 0) return false;
  // A value given from outside is known, unless it is a counter's start (a job file's SET with a
  // step, automation's SetValue on a counter): its value moves on from label to label, so a
  // lookup keyed by it reads anew for each label instead of ending the run after the first.
  // A value that steps only in its printed text (increment type 3) stays the same.
  if (InputType == VarGiven) return VarIncrement.IncrementType != 1 && VarIncrement.IncrementType != 2;
  if (InputType == VarPrompted) {
    const auto* prompt = dynamic_cast<const TPromptVar*>(this);
    if (!prompt || VarIncrement.IncrementType != 0) return false;
    if (prompt->DefaultType == 2) return true;
    return prompt->PromptType == 0 || (prompt->DefaultType == 0 && prompt->PromptType == 1);
  }
  return false;
}

void TVar::UpdateDependantOperators() {
  for (TVarFunction* f : std::vector<TVarFunction*>(Consumers)) {
    if (!FunctionsOnUpdate().insert(f).second) continue;
    f->UpdateOutputDefinition();
    for (TVar* out : f->OutVars)
      if (!out->Consumers.empty()) out->UpdateDependantOperators();
    FunctionsOnUpdate().erase(f);
  }
}

int TVar::RecalcConsumers() {
  if (!Label) return 0;
  // Lookups read a sample record while designing rather than moving through a run.
  const bool recalculating = varlink::Recalculating(Label);
  varlink::SetRecalculating(Label, true);
  const int id = RecalcWalk(this);
  varlink::SetRecalculating(Label, recalculating);
  if (id == 0) return 0;
  ExtKadroError().Clear();
  const bool silent = SilentMode;
  SilentMode = true;
  ReportError(varlink::Window(Label), id);
  SilentMode = silent;
  return id;
}
