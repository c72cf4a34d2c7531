// What a copy carries beside its objects (the variables they show and the functions that compute
// them), and how a paste decides for each carried variable and function whether it is one the
// label already has or a new one, with the names and IDs new ones get.
#include "label/TLabelClipboard.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "database/TSeekOperator.h"
#include "functions/TEan128Operator.h"
#include "functions/TEuroOperator.h"
#include "label/TLabel.h"
#include "objects/TObject.h"
#include "richobjects/TGraphics.h"
#include "services/TExtKadroError.h"
#include "services/TextHelpers.h"
#include "variables/TVar.h"

namespace {

constexpr long kFunctionsDiffer = 1119;
constexpr long kDatabasesDiffer = 1121;
constexpr long kVariablesDiffer = 1122;
constexpr long kVariableWithoutFormat = 1123;

bool MergeIsOutputKind(int kind) {
  return kind == VarFunctionOutput || kind == VarDatabaseOutput || kind == VarExternalOutput;
}

bool MergeSameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Every variable of `a` has a namesake in `b`.
bool MergeNamesCovered(const TVars& a, const TVars& b) {
  for (const TVar* v : a) {
    bool found = false;
    for (const TVar* w : b)
      if (MergeSameText(v->LongName, w->LongName)) found = true;
    if (!found) return false;
  }
  return true;
}

bool MergeRefuse(long detail) {
  ExtKadroError().AddEntry(detail, TKadroContents(std::string()));
  return false;
}

TOperator* MergeSourceOf(const TOperators& list, const TVar* v) {
  for (TOperator* f : list.All())
    for (const TVar* w : f->OutVars)
      if (w == v || (v != nullptr && w->ID == v->ID)) return f;
  return nullptr;
}

// Renames an output of a function whose links are held by name meanwhile: the function records
// the new name. Its links are not taken back and saved again here: by now the pasted variables'
// numbers no longer match the ones its links were saved from, and a link saved from them would
// point every input of a concatenation at its first.
void MergeRenameOutput(TOperator* f, TVar* w, const std::string& name) {
  const std::string former = w->LongName;
  w->LongName = name;
  if (f != nullptr && f->LinksSaved()) f->RenameSavedLink(former, name);
}

}  // namespace

void TLabelClipboard::CollectVariable(TVar* v, TVars& list) {
  if (v != nullptr && FindVarByID(list, v->ID) == nullptr) list.Append(v);
}

void TLabelClipboard::CollectFunction(TOperator* f, std::vector<TOperator*>& list) {
  if (f == nullptr) return;
  for (const TOperator* g : list)
    if (g->ID == f->ID) return;
  list.push_back(f);
}

void TLabelClipboard::CollectVariableClosure(TVar* v, TVars& vars, std::vector<TOperator*>& functions) {
  if (v == nullptr) return;
  if (!MergeIsOutputKind(v->InputType)) {
    CollectVariable(v, vars);
    return;
  }
  TOperator* f = MergeSourceOf(label_.Functions, v);
  if (f == nullptr) return;
  // A function met again (a cycle, or an input shared by two outputs) is already complete.
  for (const TOperator* g : functions)
    if (g == f) return;
  for (TVar* w : f->OutVars) CollectVariable(w, vars);
  CollectFunction(f, functions);
  for (TVar* in : f->InVars) CollectVariableClosure(in, vars, functions);
}

bool TLabelClipboard::FunctionFeedsPastedObjects(const TOperator* f, const TOwnedObjects& objects) const {
  if (f == nullptr) return false;
  for (const TObject* o : objects)
    if (o->Variable != nullptr && f->HasOutput(o->Variable->ID)) return true;
  return false;
}

bool TLabelClipboard::MergePastedDefinitions(TOwnedObjects& objects, TVars& vars, TOperators& functions) {
  // Phase 1: a concatenation whose inputs the label does not all have is dissolved; the objects
  // that showed it show sample contents instead.
  for (TObject* o : objects) {
    if (o->Variable == nullptr) continue;
    TOperator* f = MergeSourceOf(functions, o->Variable);
    if (f == nullptr || f->OperatorKind != OpConcatenation) continue;
    size_t have = 0;
    for (const TVar* in : f->InVars)
      if (FindVarByName(label_.Vars, in->LongName, -1) != nullptr) ++have;
    if (have == f->InVars.Size()) continue;
    for (TObject* shower : objects) {
      if (shower->Variable == nullptr || !f->HasOutput(shower->Variable->ID)) continue;
      TKadroContents sample;
      shower->Variable->ComputeValue(sample, 0, true);
      shower->UnlinkVariable();
      shower->Variable = nullptr;
      shower->SetContents(sample, 0, 0);
    }
    std::vector<TVar*> outputs(f->OutVars.begin(), f->OutVars.end());
    f->OutVars.Flush();
    for (TVar* w : outputs) vars.Remove(w, true);
    functions.Detach(f);  // leaves its inputs' consumer lists as it goes
  }

  // Phase 2: functions.
  std::vector<int> reservedFunctions;
  std::vector<int> reservedVars;
  auto freeFunctionId = [&] {
    int id = 1;
    while (FindFunctionByID(label_.Functions, id) != nullptr ||
           std::find(reservedFunctions.begin(), reservedFunctions.end(), id) != reservedFunctions.end())
      ++id;
    reservedFunctions.push_back(id);
    return id;
  };
  auto freeVarId = [&] {
    int id = 1;
    while (FindVarByID(label_.Vars, id) != nullptr || std::find(reservedVars.begin(), reservedVars.end(), id) != reservedVars.end())
      ++id;
    reservedVars.push_back(id);
    return id;
  };
  for (TOperator* f : functions.All()) {
    TOperator* e = FindFunctionByName(label_.Functions, f->Name, nullptr);
    bool join = false;
    if (e != nullptr && e->OperatorKind == OpDatabaseLookup) join = true;
    else if (FunctionFeedsPastedObjects(f, objects)) join = false;
    // A function upstream of another pasted one, unknown to the label, comes along as new.
    else join = e != nullptr;
    if (join) {
      if (e->OperatorKind != f->OperatorKind || e->InVars.Size() != f->InVars.Size() ||
          e->OutVars.Size() != f->OutVars.Size() || !MergeNamesCovered(e->InVars, f->InVars) ||
          !MergeNamesCovered(e->OutVars, f->OutVars))
        return MergeRefuse(kFunctionsDiffer);
      if (f->OperatorKind == OpDatabaseLookup) {
        auto* ours = dynamic_cast<TSeekOperator*>(e);
        auto* theirs = dynamic_cast<TSeekOperator*>(f);
        const std::string a = ours && ours->Database ? ours->Database->Alias : std::string();
        const std::string b = theirs && theirs->Database ? theirs->Database->Alias : std::string();
        if (a != b) return MergeRefuse(kDatabasesDiffer);
        if (theirs && theirs->Database) theirs->Database->Label = nullptr;
      }
      f->ID = 0;
      for (TVar* w : f->OutVars) w->ID = 0;
      continue;
    }
    f->ID = freeFunctionId();
    const char* pattern = f->OperatorKind == OpCurrency ? "Euro %d" : f->OperatorKind == OpConcatenation ? "Conc %d" : "Ean %d";
    std::snprintf(f->Name, sizeof f->Name, pattern, f->ID);
    for (TVar* w : f->OutVars) {
      w->ID = freeVarId();
      const std::string id = std::to_string(w->ID);
      std::string name = w->LongName;
      if (w->InputType == VarExternalOutput) name = "CP__" + id;
      else if (w->InputType == VarFunctionOutput)
        name = (f->OperatorKind == OpCurrency ? "EuroV" : f->OperatorKind == OpConcatenation ? "ConcV" : "EanV ") + id;
      else if (w->InputType != VarDatabaseOutput) name = "V " + id;
      MergeRenameOutput(f, w, name);
    }
  }

  // Phase 3: plain variables.
  for (TVar* v : std::vector<TVar*>(vars.begin(), vars.end())) {
    if (MergeIsOutputKind(v->InputType)) continue;
    TVar* t = FindVarByName(label_.Vars, v->LongName, -1);
    bool used = false;
    for (const TObject* o : objects)
      if (o->Variable == v) used = true;
    for (TOperator* f : functions.All())
      if (f->OperatorKind == OpCurrency && f->HasInput(v->ID)) used = true;
    if (t != nullptr && !used) {
      if (t->InputType != v->InputType || t->Length != v->Length) return MergeRefuse(kVariablesDiffer);
      if (v->Format == nullptr && v->FormatID == 0) return MergeRefuse(kVariableWithoutFormat);
      v->ID = 0;
    } else {
      v->ID = freeVarId();
    }
  }

  // Phase 4: objects.
  for (TObject* o : objects) {
    o->ID = label_.NewObjectId();
    if (o->Variable != nullptr && o->Variable->ID == 0) {
      TVar* t = FindVarByName(label_.Vars, o->Variable->LongName, -1);
      o->Variable = t;
      o->VariableID = t != nullptr ? t->ID : 0;
    }
  }
  return true;
}

void TLabelClipboard::AdoptPastedItems(TOwnedObjects& objects, TVars& vars, TOperators& functions) {
  label_.Selection.Flush();
  std::vector<TObject*> pasted(objects.begin(), objects.end());
  for (TObject* o : pasted) {
    o->bLocked = false;
    if (o->Kind == KindGroup) o->ViewState = ViewSelected;
    else o->Select(true);
    o->MakeDefaultName(nullptr, true, nullptr);
    if (o->Kind == KindPicture) static_cast<TGraphics*>(o)->ApplyCutPrefix(true);
    o->ZOrder = -1;
    label_.AddObject(objects.Detach(o), false);
    if (o->Variable != nullptr && o->Variable->InputType != VarDatabaseOutput) {
      TOperator* f = o->Variable->InputType == VarFunctionOutput ? MergeSourceOf(functions, o->Variable) : nullptr;
      MergeRenameOutput(f, o->Variable, o->Name);
    }
    if (o->SecondVariable != nullptr && o->SecondVariable->InputType != VarDatabaseOutput)
      o->SecondVariable->LongName = o->Name;
  }
  for (TVar* v : std::vector<TVar*>(vars.begin(), vars.end())) {
    if (v->ID == 0) continue;
    vars.Remove(v, false);
    v->Label = &label_;
    label_.Vars.Add(v);
  }
  for (TOperator* f : functions.All()) {
    if (f->ID == 0) continue;
    std::unique_ptr<TOperator> owned = functions.Detach(f);
    const std::vector<TVar*> inputs(f->InVars.begin(), f->InVars.end());
    for (TVar* in : inputs) f->RemoveInput(in);
    for (TVar* in : inputs)
      if (TVar* ours = FindVarByName(label_.Vars, in->LongName, -1)) f->AddInput(ours);
    f->Label = &label_;
    label_.Functions.Add(std::move(owned));
  }
}
