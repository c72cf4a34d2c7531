// Editing operations on the label's objects: deleting the selection together with the variables
// and functions that exist only to feed what is deleted.
#include <algorithm>
#include <string>
#include <vector>

#include "database/TSeekOperator.h"
#include "database/TSeekParam.h"
#include "label/TLabel.h"
#include "objects/TObject.h"
#include "objects/TUndoData.h"
#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "variables/TVar.h"

namespace {

constexpr int kDeleteFeedsFunction = 1294;
constexpr int kDeleteAnchoredObjects = 1596;
constexpr int kDeleteAnchoredNames = 1597;
constexpr int kDeleteRfidVariable = 1529;

// A null pointer counts as feeding nothing, so an object with either variable field unset passes
// the check.
bool FeedsFunction(const TVar* v) { return v != nullptr && !v->Consumers.empty(); }

// Takes a function out of every consumer list of the label's variables.
void ForgetConsumer(TVars& vars, TOperator* f) {
  for (TVar* v : vars) std::erase(v->Consumers, f);
}


}  // namespace

// The refusals all come before SaveUndo, so a refused delete removes no object, though the anchor
// check may widen the selection.
bool TLabel::DeleteSelection() {
  // Nothing feeding a function may go: the function would lose its input.
  for (TObject* o : Selection)
    if (FeedsFunction(o->Variable) || FeedsFunction(o->SecondVariable)) {
      ReportError(Window, kDeleteFeedsFunction);
      return false;
    }

  // Objects anchored to a selected one would lose their place: they are selected and named.
  const std::vector<TObject*> selected(Selection.begin(), Selection.end());
  // Walks the copy, because Selection.Add below would change the list under the loop.
  for (TObject* r : selected) {
    ClearAnchorNames();
    bool found = false;
    for (TObject* o : Objects) {
      if (!r->IsAnchoredTo(o, true)) continue;
      found = true;
      o->Select(true);
      if (!Selection.Contains(o)) Selection.Add(o);
    }
    if (!found) continue;
    ExtKadroError().Clear();
    ExtKadroError().AddEntry(kDeleteAnchoredNames, TKadroContents("Objects=" + GetAnchorNames()));
    const std::string name = "Name=" + r->GetName();
    ReportError(Window, kDeleteAnchoredObjects, nullptr, name.c_str());
    InvalidAreas.push_back(GetSelectionRect(true));
    return false;
  }

  for (TObject* o : Selection)
    if (o->Variable != nullptr && RFIDTag.IsVariableUsed(o->Variable)) {
      ReportError(Window, kDeleteRfidVariable);
      return false;
    }

  SaveUndo(UndoSelection);
  UndoSnapshotObjects(UndoRemoved, Selection);
  while (!Selection.Empty()) {
    TObject* o = Selection[0];
    // Detaching before the lock test lets the loop end: a locked object is deselected and stays on
    // the label, yet still leaves the list.
    Selection.Detach(o);
    if (o->bLocked) {
      o->Select(false);
      continue;
    }
    TVar* v = o->Variable;
    // Lowered first, so that DropShownVariable sees only the other users: a count of 1 becomes 0
    // and the variable may go, 2 becomes 1 and it stays.
    if (v != nullptr) --v->UseCount;
    if (v != nullptr && v->InputType == VarExternalOutput) {
      // An external output takes its source function along. The outputs leave Vars before
      // DeleteFunctionOutputs frees them, so Vars holds no dead pointers.
      if (TOperator* f = AsOperator(v->GetSourceFunction())) {
        ForgetConsumer(Vars, f);
        f->InVars.Flush();
        for (TVar* out : f->OutVars) Vars.Remove(out, false);
        DeleteFunctionOutputs(f);
        Functions.Detach(f);
        o->Variable = nullptr;
        // The variable may just have been freed with the outputs; null keeps DropShownVariable
        // from touching it.
        v = nullptr;
      }
    }
    if (v != nullptr) DropShownVariable(o, v);
    // Read only now: if both fields held the same variable and it was deleted above,
    // ForgetDeletedVariable has already cleared this one.
    if (o->SecondVariable != nullptr) {
      TVar* second = o->SecondVariable;
      o->SecondVariable = nullptr;
      ForgetVariable(second);
    }
    RemoveObject(o, true);
  }

  // Kept for comparison, since the update below can change the flag; the whole label area is then
  // invalidated.
  const bool rfidBefore = RfidUseTag;
  RFIDTag.UpdateObjectsForPrinter(nullptr);
  if (RfidUseTag != rfidBefore && View != nullptr)
    InvalidAreas.push_back(ToViewRect(RECT{0, 0, static_cast<LONG>(Settings.LabelSizeX), static_cast<LONG>(Settings.LabelSizeY)}));
  UpdateObjects();
  ShowSelectionStatus(true);
  return true;
}

// Expects UseCount to be lowered already. Database outputs stay, other plain variables go once
// unused, and a function's output goes only together with its function.
void TLabel::DropShownVariable(TObject* o, TVar* v) {
  if (v->InputType == VarDatabaseOutput) return;
  if (v->InputType != VarFunctionOutput) {
    // Another object still showing the variable keeps it: deleting it would leave that object
    // pointing nowhere.
    if (v->UseCount > 0) {
      o->Variable = nullptr;
      return;
    }
    o->Variable = nullptr;
    ForgetVariable(v);
    return;
  }
  if (v->UseCount > 0) return;
  TOperator* g = nullptr;
  for (TOperator* f : Functions.All())
    if (f->HasOutput(v->ID)) {
      g = f;
      break;
    }
  if (g == nullptr || g->IsUsed(true)) return;
  // These two kinds take their inputs along, while a concatenation leaves its inputs in Vars. For
  // other kinds nothing is removed.
  if (g->OperatorKind == OpGs1128 || g->OperatorKind == OpCurrency) {
    o->Variable = nullptr;
    ForgetConsumer(Vars, g);
    // Each input is listed once and outputs are left out, because every entry is deleted below:
    // inputs A, A, B give A, B, so A is not freed twice.
    std::vector<TVar*> ins;
    for (TVar* in : g->InVars)
      if (!g->HasOutput(in->ID) && std::find(ins.begin(), ins.end(), in) == ins.end()) ins.push_back(in);
    for (TVar* in : ins) Vars.Remove(in, false);
    for (TVar* out : g->OutVars) Vars.Remove(out, false);
    g->InVars.Flush();
    DeleteFunctionOutputs(g);
    Functions.Detach(g);
    for (TVar* in : ins) ForgetDeletedVariable(in);
  } else if (g->OperatorKind == OpConcatenation) {
    o->Variable = nullptr;
    ForgetConsumer(Vars, g);
    for (TVar* out : g->OutVars) Vars.Remove(out, false);
    g->InVars.Flush();
    DeleteFunctionOutputs(g);
    Functions.Detach(g);
  }
}

void TLabel::ForgetVariable(TVar* v) {
  Vars.Remove(v, false);
  ForgetDeletedVariable(v);
}


// Unlike ForgetVariable, this also clears the variable from the functions that use it, including
// the separate pointers a seek function keeps in its parameters and fields.
void TLabel::DeleteVariable(TVar* v) {
  if (v == nullptr) return;
  Vars.Remove(v, false);
  for (TOperator* f : Functions.All()) {
    f->InVars.Remove(v, false);
    f->OutVars.Remove(v, false);
    if (auto* seek = dynamic_cast<TSeekOperator*>(f)) {
      for (const auto& p : seek->Parameters)
        if (p->Variable == v) p->Variable = nullptr;
      for (TKadroField& field : seek->Fields)
        if (field.Variable == v) field.Variable = nullptr;
    }
  }
  ForgetDeletedVariable(v);
}

// Last step of each deletion here: callers take the variable out of Vars first, as v is invalid
// afterwards.
void TLabel::ForgetDeletedVariable(TVar* v) {
  // A parked variable is owned there: it must not be freed twice.
  Registry.ForgetParked(v);
  // No object may keep pointing to a variable that goes.
  for (TObject* o : Objects) {
    if (o->Variable == v) o->Variable = nullptr;
    if (o->SecondVariable == v) o->SecondVariable = nullptr;
  }
  delete v;
}

// Works on a copy so that OutVars is already empty when the variables are freed.
void TLabel::DeleteFunctionOutputs(TOperator* f) {
  std::vector<TVar*> outs(f->OutVars.begin(), f->OutVars.end());
  f->OutVars.Flush();
  for (TVar* v : outs) ForgetDeletedVariable(v);
}

// A repeated name is ignored, and names keep the order in which they were first added.
void TLabel::AddAnchorName(const std::string& name) {
  if (std::find(AnchorNames.begin(), AnchorNames.end(), name) == AnchorNames.end()) AnchorNames.push_back(name);
}

// Names A and B give "A, B"; with none collected the result is empty, which Read takes as nothing
// to report.
std::string TLabel::GetAnchorNames() const {
  std::string joined;
  for (const std::string& name : AnchorNames) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}
