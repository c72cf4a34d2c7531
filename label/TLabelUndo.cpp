// What the label's undo steps keep and how they are applied (the ring of steps is TUndoRing).
// Applying an entry exchanges its contents with the label's, so the same entry serves for undo
// and redo.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "label/TLabelDocument.h"
#include "objects/TGroup.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "rfid/TRFIDTag.h"
#include "platform/framework/TWindow.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "services/TextHelpers.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarDefinitionXfer.h"
#include "variables/TVars.h"

namespace {

// A picture holding more than this is never copied into the ring.
constexpr size_t kUndoPictureLimit = 10u * 1024u * 1024u;

bool UndoHasId(const std::vector<uint32_t>& ids, uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A variable copy kept outside the label: it belongs to no function yet.
TVar* UndoVarCopy(const TVar& v) {
  std::unique_ptr<TVar> copy = v.Clone();
  copy->Consumers.clear();
  return copy.release();
}

// A variable whose definition changed in place, and the copy a step kept of it, trade their
// definitions: undo puts the old one back and keeps the new one for redo. Their values stay.
void UndoTradeDefinitions(TVar& live, TVar& kept) {
  TVarDefinitionXfer now, before;
  live.GetDefinition(now);
  kept.GetDefinition(before);
  ApplyDefinitionKeepingValue(live, before);
  ApplyDefinitionKeepingValue(kept, now);
}

// Functions whose outputs a deletion may take with it and undo brings back.
bool UndoKeepsFunctionKind(int kind) { return kind == OpConcatenation || kind == OpGs1128 || kind == OpCurrency; }

// A function copy wired to the variables of `pool` with the IDs of the source's variables. A
// missing input is added to the pool as a detached copy when `copyMissing` is set, else left out.
std::unique_ptr<TOperator> UndoFunctionCopy(const TOperator& f, TVars& pool, bool copyMissing) {
  std::unique_ptr<TOperator> copy = f.Clone(pool);
  copy->InVars.Label = pool.Label;
  copy->OutVars.Label = pool.Label;
  auto find = [&](const TVar* v) -> TVar* {
    TVar* found = FindVarByID(pool, v->ID);
    if (found == nullptr && copyMissing) {
      found = UndoVarCopy(*v);
      pool.Add(found);
    }
    return found;
  };
  if (copy->InVars.Empty())
    for (TVar* v : f.InVars)
      if (TVar* in = find(v)) copy->AddInput(in);
  if (copy->OutVars.Empty())
    for (TVar* v : f.OutVars)
      if (TVar* out = find(v)) copy->AddOutput(out);
  return copy;
}

}  // namespace

bool TLabel::SaveUndo(int kind) {
  if (kind == UndoSelection) {
    PendingSelectionIds.clear();
    for (const TObject* o : Selection) PendingSelectionIds.push_back(o->ID);
    return true;
  }
  TUndoData& entry = UndoHistory.Open(std::make_unique<TUndoData>(this, kind));
  entry.SelectedIds = std::move(PendingSelectionIds);
  PendingSelectionIds.clear();
  return true;
}

bool TLabel::UndoSnapshotObject(int kind, TObject* object) {
  TObjects one(false);
  if (object != nullptr) one.Add(object);
  return UndoSnapshotObjects(kind, one);
}

bool TLabel::UndoSnapshotObjects(int kind, const TObjects& objects) { return UndoRecordObjects(kind, objects, nullptr); }

bool TLabel::UndoRecordObjects(int kind, const TObjects& objects, std::unique_ptr<TUndoLabelPart> part) {
  // Recording a step is how a change reports itself: the label has something to save now,
  // whoever made the change (the window, a wizard, an automation client).
  SetDirty(true);
  UndoHistory.DropRedoable();
  if (!SaveUndo(kind)) return true;
  TUndoData* entry = UndoHistory.Opened();
  // The list may be the selection, which the loop below does not change; copy it all the same.
  const std::vector<TObject*> list(objects.begin(), objects.end());
  std::vector<std::pair<TVar*, int32_t>> usage;
  for (TVar* v : Vars) usage.emplace_back(v, v->UseCount);
  for (TObject* o : list) {
    if (o->Kind == KindOle) continue;
    if (kind == UndoDelete && o->bLocked) continue;
    if (o->Kind == KindPicture && static_cast<const TGraphics*>(o)->PictureDataSize() > kUndoPictureLimit) {
      // Too large to keep: the step is not recorded at all, and the variables' usage is as it
      // was before the step.
      for (auto& [v, count] : usage) v->UseCount = count;
      UndoHistory.Abandon();
      return true;
    }
    std::unique_ptr<TObject> copy = o->Clone();
    if (kind == UndoDelete) {
      if (o->Variable != nullptr) UndoSaveVariable(entry, o->Variable);
      if (o->SecondVariable != nullptr) UndoSaveVariable(entry, o->SecondVariable);
    }
    copy->VariableID = o->Variable != nullptr         ? o->Variable->ID
                       : o->SecondVariable != nullptr ? o->SecondVariable->ID
                                                      : 0;
    if (o->Group != nullptr) copy->GroupID = static_cast<int32_t>(o->Group->ID);
    if (o->SecondVariable != nullptr) entry->SecondVariableIds[o->ID] = o->SecondVariable->ID;
    entry->Objects.push_back(std::move(copy));
  }
  // Usage counts were lowered only to ask whether a function's outputs are still used.
  if (kind == UndoDelete)
    for (auto& [v, count] : usage) v->UseCount = count;
  entry->LabelPart = std::move(part);
  UndoHistory.Commit();
  return true;
}

namespace {

// The tag a step changed, whole. Its blocks name their variables by ID: a trade binds them to the
// label's variables of those IDs, so that no block keeps a variable the label let go of since.
class TRfidTagUndo : public TUndoLabelPart {
 public:
  TRfidTagUndo(TLabelCore* label, const TRFIDTag& tag, bool used) : Tag(label), Used(used) { Tag = tag; }
  void Trade(TLabelCore& label) override {
    TRFIDTag live(&label);
    live = label.GetRFIDTag();
    label.GetRFIDTag() = Tag;
    Tag = live;
    std::swap(label.RfidUseTag, Used);
    for (TRFIDTagData& field : label.GetRFIDTag().DataFields)
      for (TRFIDBlockData& block : field.Blocks) {
        block.Var = block.VarID == -1 ? nullptr : FindVarByID(*label.GetVars(), block.VarID);
        if (block.Var == nullptr) block.VarID = -1;
      }
  }
  TRFIDTag Tag;
  bool Used;
};

// The page of a turn: the printer's DEVMODE (its orientation), the driver's print rotation, the
// label's sizes along both axes, its paper orientation and the background picture's turn. The
// objects of the step are traded by the step itself; this trades the page they lie on.
class TPageTurnUndo : public TUndoLabelPart {
 public:
  explicit TPageTurnUndo(TLabel& label) { Take(label); }
  void Trade(TLabelCore& core) override {
    TLabel& label = static_cast<TLabel&>(core);
    TPageTurnUndo live(label);
    Put(label);
    *this = std::move(live);
  }

 private:
  static constexpr long TLabelSettings::* Sizes[] = {
      &TLabelSettings::PhysPageSizeX, &TLabelSettings::PhysPageSizeY, &TLabelSettings::PageSizeX,
      &TLabelSettings::PageSizeY,     &TLabelSettings::LabelSizeX,    &TLabelSettings::LabelSizeY,
      &TLabelSettings::LabelOffsetX,  &TLabelSettings::LabelOffsetY,  &TLabelSettings::GapX,
      &TLabelSettings::GapY,          &TLabelSettings::PaperSizeX,    &TLabelSettings::PaperSizeY};

  void Take(TLabel& label) {
    DevMode = label.GetPrinter().GetDevMode();
    PrintRotation = label.GetVisor().GetQueryValue();
    const TLabelSettings& s = label.GetSettings();
    for (size_t i = 0; i < std::size(Sizes); ++i) SizeValues[i] = s.*Sizes[i];
    WebX = s.WebX;
    WebY = s.WebY;
    Orientation = label.Orientation;
    BackgroundRotation = label.BackgroundPictureRotation;
  }

  void Put(TLabel& label) const {
    label.GetPrinter().SetDevMode(DevMode);
    if (label.GetVisor().HasPrintRotation() && label.GetVisor().GetQueryValue() != PrintRotation &&
        (PrintRotation == 0 || PrintRotation == 1))
      label.GetVisor().SetPrintRotation(&label.GetPrinter(), PrintRotation);
    TLabelSettings& s = label.GetSettings();
    for (size_t i = 0; i < std::size(Sizes); ++i) s.*Sizes[i] = SizeValues[i];
    s.WebX = WebX;
    s.WebY = WebY;
    s.SetupUnitValues(&label);
    label.Orientation = Orientation;
    if (label.BackgroundPictureHas && label.BackgroundPictureRotation != BackgroundRotation) {
      label.BackgroundPictureRotation = BackgroundRotation;
      label.RebuildBackgroundPicture(false);
    }
    // The label binds to its printer again, which applies the zoom and the view's extent anew.
    label.SetZoomInitialised(false);
    label.Binding.ChangePrinter(false, false, false);
  }

  DEVMODE DevMode;
  int PrintRotation = 0;
  long SizeValues[std::size(Sizes)] = {};
  int WebX = 1, WebY = 1;
  short Orientation = 0;
  int BackgroundRotation = 0;
};

// A variable an editor gave a new definition by putting a new variable in its place under the
// same number (the functions that read it keep reading it): the step holds the other variable
// whole, and a trade puts it in the place of the label's variable of that number (in the list,
// for the functions that read it, the objects that show it and the tag's blocks), keeping the
// one it replaced for the opposite step.
class TReplacedVariableUndo : public TUndoLabelPart {
 public:
  TReplacedVariableUndo(const TVar& other, std::unique_ptr<TUndoLabelPart> alongside)
      : Other(UndoVarCopy(other)), Alongside(std::move(alongside)) {}
  void Trade(TLabelCore& core) override {
    if (Alongside) Alongside->Trade(core);
    auto& label = static_cast<TLabel&>(core);
    TVar* live = FindVarByID(label.Vars, Other->ID);
    if (live == nullptr || live == Other.get()) return;
    TVar* back = Other.release();
    back->Label = &label;
    const auto at = std::find(label.Vars.begin(), label.Vars.end(), live);
    const std::size_t place = static_cast<std::size_t>(at - label.Vars.begin());
    label.Vars.Remove(live, false);
    label.Vars.Insert(place, back);
    back->Consumers.clear();
    for (TVarFunction* consumer : std::vector<TVarFunction*>(live->Consumers)) {
      if (TOperator* f = AsOperator(consumer)) {
        f->ReplaceVariable(live, back);
        for (std::size_t i = 0; i < f->InVars.Size(); ++i)
          if (f->InVars[i] == live) {
            f->InVars.Remove(live, false);
            f->InVars.Insert(i, back);
          }
      }
      back->Consumers.push_back(consumer);
    }
    live->Consumers.clear();
    back->UseCount = live->UseCount;
    for (TObject* o : label.GetObjects()) {
      if (o->Variable == live) o->Variable = back;
      if (o->SecondVariable == live) o->SecondVariable = back;
    }
    for (TRFIDTagData& field : label.GetRFIDTag().DataFields)
      for (TRFIDBlockData& block : field.Blocks)
        if (block.Var == live) block.Var = back;
    Other.reset(live);
  }

 private:
  std::unique_ptr<TVar> Other;
  std::unique_ptr<TUndoLabelPart> Alongside;
};

}  // namespace

bool TLabel::UndoSnapshotPageTurn(const TObjects& objects) {
  SaveUndo(UndoSelection);
  return UndoRecordObjects(UndoChange, objects, std::make_unique<TPageTurnUndo>(*this));
}

std::unique_ptr<TUndoLabelPart> TLabel::UndoPartForReplacedVariable(const TVar& before,
                                                                    std::unique_ptr<TUndoLabelPart> alongside) {
  return std::make_unique<TReplacedVariableUndo>(before, std::move(alongside));
}

void TLabel::UndoSnapshotRfidTag(const TRFIDTag& before, bool usedBefore) {
  SaveUndo(UndoSelection);
  UndoHistory.DropRedoable();
  SaveUndo(UndoChange);
  UndoHistory.Opened()->LabelPart = std::make_unique<TRfidTagUndo>(this, before, usedBefore);
  UndoHistory.Commit();
}

void TLabel::UndoSaveVariable(TUndoData* entry, TVar* variable) {
  if (entry == nullptr || variable == nullptr) return;
  if (variable->InputType == VarDatabaseOutput) return;
  if (variable->InputType != VarFunctionOutput) {
    if (FindVarByID(entry->Variables, variable->ID) == nullptr)
      entry->Variables.Add(UndoVarCopy(*variable));
    return;
  }
  if (variable->UseCount != 1) return;
  TOperator* owner = nullptr;
  for (size_t i = 0; i < Functions.Size() && owner == nullptr; ++i)
    if (Functions[i]->HasOutput(variable->ID)) owner = Functions[i];
  --variable->UseCount;
  if (owner == nullptr || !UndoKeepsFunctionKind(owner->OperatorKind) || owner->IsUsed(false)) return;
  if (FindFunctionByID(entry->Functions, owner->ID) != nullptr) return;
  entry->Functions.Add(UndoFunctionCopy(*owner, entry->Variables, true));
}

TOperator* TLabel::UndoRestoreFunction(TUndoData* entry, TVar* variable) {
  if (entry == nullptr || variable == nullptr || variable->InputType != VarFunctionOutput) return nullptr;
  for (size_t i = 0; i < entry->Functions.Size(); ++i) {
    const TOperator* f = entry->Functions[i];
    if (!f->HasOutput(variable->ID)) continue;
    if (!UndoKeepsFunctionKind(f->OperatorKind)) return nullptr;
    // The outputs come back as copies in the label, then the function is wired to them and to
    // the label's inputs.
    for (const TVar* out : f->OutVars)
      if (FindVarByID(Vars, out->ID) == nullptr) Vars.Append(UndoVarCopy(*out));
    std::unique_ptr<TOperator> copy = UndoFunctionCopy(*f, Vars, false);
    TOperator* added = copy.get();
    Functions.Add(std::move(copy));
    return added;
  }
  return nullptr;
}

TVar* TLabel::UndoVariableBack(const TVar* named, int32_t id, bool& parked) {
  parked = false;
  if (TVar* v = FindVarByID(Vars, id)) return v;
  // Compared by address and ID only: the named variable may have been freed since.
  for (TVar* v : Registry.Parked())
    if (v == named && v->ID == id) {
      // An output whose function went with the change comes back with it (once the variable
      // is back, UnparkFunctionOf), or not at all.
      if (v->InputType == VarFunctionOutput && v->GetSourceFunction() == nullptr && !Registry.HasParkedFunctionOf(v))
        return nullptr;
      parked = true;
      return v;
    }
  return nullptr;
}

void TLabel::UndoParkIfLeft(TVar* v) {
  if (v == nullptr || v->UseCount > 0 || !v->Consumers.empty()) return;
  auto shown = [&](const TVar* x) {
    for (const TObject* o : Objects)
      if (o->Variable == x || o->SecondVariable == x) return true;
    return RFIDTag.IsVariableUsed(x);
  };
  // A concatenation or currency conversion a wizard replaced leaves again with its outputs
  // once none of them is used; its inputs follow when nothing else uses them.
  if (v->InputType == VarFunctionOutput) {
    TOperator* f = AsOperator(v->GetSourceFunction());
    if (f == nullptr || !UndoKeepsFunctionKind(f->OperatorKind)) return;
    for (TVar* out : f->OutVars)
      if (out->UseCount > 0 || !out->Consumers.empty() || shown(out)) return;
    const std::vector<TVar*> inputs(f->InVars.begin(), f->InVars.end());
    const std::vector<TVar*> outputs(f->OutVars.begin(), f->OutVars.end());
    // In the order the wizard parks them: the function, its inputs, its outputs.
    Registry.ParkFunction(f);
    for (TVar* in : inputs) UndoParkIfLeft(in);
    for (TVar* out : outputs) Registry.ParkVariable(out);
    return;
  }
  // Database fields and outside values belong to their functions.
  if (v->InputType == VarDatabaseOutput || v->InputType == VarExternalOutput) return;
  if (shown(v)) return;
  Registry.ParkVariable(v);
}

bool TLabel::CanUndo() const { return UndoHistory.CanUndo(); }
bool TLabel::CanRedo() const { return UndoHistory.CanRedo(); }

bool TLabel::Redo(void* context) {
  if (!UndoHistory.CanRedo()) return false;
  UndoHistory.MarkRedone();
  return UndoRedoStep(context, false);
}

void TLabel::UndoSelectIds(const std::vector<uint32_t>& ids) {
  for (TObject* o : Objects) o->ViewState = ViewNormal;
  Selection.Flush();
  for (TObject* o : Objects)
    if (UndoHasId(ids, o->ID)) {
      o->ViewState = ViewSelected;
      Selection.Add(o);
    }
}

void TLabel::UndoLinkGroups() {
  for (TObject* o : Objects) {
    if (o->GroupID == 0 || o->Group != nullptr) continue;
    for (TObject* g : Objects)
      if (g->Kind == KindGroup && static_cast<int32_t>(g->ID) == o->GroupID) {
        static_cast<TGroup*>(g)->AddMember(o);
        break;
      }
    o->GroupID = 0;
  }
}

// Takes a label object out for an entry: it keeps the IDs of its variable and its group, and no
// group keeps a pointer to it nor it to a group.
std::unique_ptr<TObject> TLabel::UndoTakeOut(TObject* o) {
  if (o->Variable != nullptr) o->VariableID = o->Variable->ID;
  else if (o->SecondVariable != nullptr) o->VariableID = o->SecondVariable->ID;
  if (o->Group != nullptr) {
    o->GroupID = static_cast<int32_t>(o->Group->ID);
    o->Group->RemoveMember(o);
    o->Group = nullptr;
  }
  if (o->Kind == KindGroup) {
    auto* g = static_cast<TGroup*>(o);
    for (TObject* m : g->Members) m->GroupID = static_cast<int32_t>(g->ID);
    g->MemberNames.clear();
    for (TObject* m : g->Members) g->MemberNames.push_back(m->Name);
    g->ReleaseMembers();
    // Members taken out with the group get their group ID back by name when it returns.
  }
  // Kept alive in the step for a redo, but no longer on the label: clients must not reach it.
  o->SetServedAway(true);
  return RemoveObject(o, false);
}

TObject* TLabel::FindObjectById(uint32_t id) const {
  for (TObject* o : Objects)
    if (o->ID == id) return o;
  return nullptr;
}

bool TLabel::UndoRedoStep(void*, bool undo) {
  if (!UndoHistory.CanUndo()) return false;
  TUndoData* entry = UndoHistory.Take(undo);
  if (entry == nullptr) return true;
  DeselectAll();
  switch (entry->Kind) {
    case UndoInsert: {
      UndoSelectIds(entry->SelectedIds);
      // The objects taken out replace the entry's copies: the entry owns them from now on.
      for (auto& copy : entry->Objects) {
        TObject* o = FindObjectById(copy->ID);
        if (o == nullptr) continue;
        if (o->Variable != nullptr) --o->Variable->UseCount;
        if (o->SecondVariable != nullptr) entry->SecondVariableIds[o->ID] = o->SecondVariable->ID;
        std::unique_ptr<TObject> out = UndoTakeOut(o);
        out->GroupID = copy->GroupID;
        copy = std::move(out);
      }
      entry->Kind = UndoDelete;
      break;
    }
    case UndoDelete: {
      std::vector<TGroup*> touched;
      for (const auto& kept : entry->Objects) {
        std::unique_ptr<TObject> fresh = kept->Clone();
        TObject* o = fresh.get();
        // A client's reference to the object the undo took out names the one that comes back.
        o->TradeServedLinks(*kept);
        if (o->Kind == KindGroup) o->ViewState = ViewSelected;
        else o->Select(true);
        o->Variable = nullptr;
        o->SecondVariable = nullptr;
        AddObject(std::move(fresh), true);
        o->GroupID = kept->GroupID;
        if (o->Kind == KindGroup) {
          const auto* keptGroup = static_cast<const TGroup*>(kept.get());
          for (const std::string& name : keptGroup->MemberNames)
            for (TObject* m : Objects)
              if (m != o && m->Name == name) {
                if (m->GroupID == 0 && m->Group == nullptr) m->GroupID = static_cast<int32_t>(o->ID);
                break;
              }
          touched.push_back(static_cast<TGroup*>(o));
        }
        if (kept->Variable != nullptr) {
          TVar* v = FindVarByID(Vars, kept->VariableID);
          bool functionBack = false;
          if (v == nullptr) {
            if (TVar* saved = FindVarByID(entry->Variables, kept->VariableID)) {
              if (TOperator* f = UndoRestoreFunction(entry, saved)) {
                v = FindVarByID(Vars, kept->VariableID);
                functionBack = true;
                f->Evaluate();
              } else {
                v = UndoVarCopy(*saved);
                v->Label = this;
                Vars.Append(v);
              }
            }
          }
          o->Variable = v;
          if (v != nullptr) ++v->UseCount;
          if (functionBack) PropagateVariable();
        }
        if (kept->SecondVariable != nullptr) {
          const auto second = entry->SecondVariableIds.find(kept->ID);
          const int32_t secondId = second != entry->SecondVariableIds.end() ? second->second : kept->VariableID;
          TVar* v = FindVarByID(Vars, secondId);
          if (v == nullptr)
            if (TVar* saved = FindVarByID(entry->Variables, secondId)) {
              v = UndoVarCopy(*saved);
              v->Label = this;
              Vars.Append(v);
            }
          o->SecondVariable = v;
          if (o->Variable == nullptr && o->SecondVariable == nullptr &&
              (o->Kind == KindText || o->Kind == KindBarcode)) {
            auto prompt = std::make_unique<TPromptVar>(this, NextFreeVarID(Vars, 0));
            prompt->LongName = o->Name;
            std::snprintf(prompt->Name, sizeof prompt->Name, "%s", o->Name.c_str());
            prompt->Description = o->Name;
            prompt->PromptType = 0;
            TKadroContents text;
            if (o->Kind == KindText) text = static_cast<TText*>(o)->Contents;
            else text = static_cast<TBarcode*>(o)->Contents;
            prompt->DefaultValue = EncodeSpecialChars(text, false, true);
            prompt->DefaultType = 2;
            prompt->Length = static_cast<int32_t>(prompt->DefaultValue.IsWide() ? prompt->DefaultValue.Wide().size()
                                                                                  : prompt->DefaultValue.Narrow().size());
            prompt->HasMinValue = prompt->HasMaxValue = false;
            o->SecondVariable = prompt.get();
            Vars.Append(prompt.release());
          }
        }
      }
      UndoLinkGroups();
      for (TGroup* g : touched) g->Select(g->ViewState == ViewSelected);
      entry->Kind = UndoInsert;
      break;
    }
    case UndoChange:
    case UndoHandleResize:
    case UndoHandleResizeUndone: {
      // A change keeps variables only when it changed their definitions (the variable properties).
      if (entry->Kind == UndoChange)
        for (TVar* kept : entry->Variables)
          if (TVar* live = FindVarByID(Vars, kept->ID)) UndoTradeDefinitions(*live, *kept);
      std::vector<TObject*> putIn;
      for (auto& copy : entry->Objects) {
        TObject* o = FindObjectById(copy->ID);
        if (o == nullptr) continue;
        TVar* oldVar = o->Variable;
        const auto second = entry->SecondVariableIds.find(copy->ID);
        const int32_t secondId = second != entry->SecondVariableIds.end() ? second->second : copy->VariableID;
        if (o->SecondVariable != nullptr) entry->SecondVariableIds[o->ID] = o->SecondVariable->ID;
        else entry->SecondVariableIds.erase(o->ID);
        TVar* oldSecond = o->SecondVariable;
        std::unique_ptr<TObject> out = UndoTakeOut(o);
        std::unique_ptr<TObject> in = std::move(copy);
        // A client's reference follows the object by ID to the copy that takes its place.
        in->TradeServedLinks(*out);
        in->SetServedAway(false);
        // A step that renamed the object takes the anchors and groups that name it along.
        if (in->Name != out->Name) TObject::RenameReferences(*this, out->Name, in->Name);
        // The copy's links may name variables freed since: only their IDs are used, and a
        // variable the change parked (a wizard's replaced source) comes back into the label.
        bool firstParked = false, secondParked = false;
        if (in->Variable != nullptr) in->Variable = UndoVariableBack(in->Variable, in->VariableID, firstParked);
        if (in->SecondVariable != nullptr) in->SecondVariable = UndoVariableBack(in->SecondVariable, secondId, secondParked);
        TVar* newVar = in->Variable;
        TVar* newSecond = in->SecondVariable;
        putIn.push_back(in.get());
        AddObject(std::move(in), true);
        if (oldVar != newVar) {
          if (newVar != nullptr) ++newVar->UseCount;
          if (oldVar != nullptr) --oldVar->UseCount;
        }
        // Only a change that parked what it replaced parks what it brought when taken back: a
        // variable that stood in the label before the change stays there. What leaves goes
        // first, so that what comes back takes its former place in the list.
        if (firstParked || secondParked) {
          if (oldVar != newVar) UndoParkIfLeft(oldVar);
          if (oldSecond != newSecond) UndoParkIfLeft(oldSecond);
          if (firstParked) {
            Registry.UnparkVariable(newVar);
            // Its function and inputs come back in the reverse order they left.
            if (newVar->InputType == VarFunctionOutput && newVar->GetSourceFunction() == nullptr)
              if (TOperator* f = Registry.UnparkFunctionOf(newVar)) f->Evaluate();
          }
          if (secondParked) Registry.UnparkVariable(newSecond);
        }
        copy = std::move(out);
      }
      UndoLinkGroups();
      Selection.Flush();
      if (entry->Kind == UndoHandleResizeUndone) {
        for (TObject* o : Objects) o->ViewState = ViewNormal;
        for (TObject* o : putIn) {
          o->ViewState = ViewSelected;
          Selection.Add(o);
        }
        entry->Kind = UndoHandleResize;
      } else {
        UndoSelectIds(entry->SelectedIds);
        if (entry->Kind == UndoHandleResize) entry->Kind = UndoHandleResizeUndone;
      }
      break;
    }
    default:
      break;
  }
  if (entry->LabelPart) entry->LabelPart->Trade(*this);
  // The tag checks the objects bound to it against the label's printer.
  const bool rfidBefore = RfidHasUniqueRF;
  RFIDTag.UpdateObjectsForPrinter(nullptr);
  if (RfidHasUniqueRF != rfidBefore && Window != nullptr) Window->Invalidate();
  ShowSelectionStatus(true);
  for (TObject* o : Objects) o->ContentsChanged = true;
  DocumentModified = true;
  SetDocumentDirty(Document, true);
  return true;
}

void TLabel::RotateSelection() {
  if (Selection.Size() == 0) return;
  RECT b = Selection[0]->Rect;
  for (const TObject* o : Selection) {
    b.left = std::min(b.left, o->Rect.left);
    b.top = std::min(b.top, o->Rect.top);
    b.right = std::max(b.right, o->Rect.right);
    b.bottom = std::max(b.bottom, o->Rect.bottom);
  }
  SaveUndo(UndoSelection);
  UndoSnapshotObjects(UndoChange, Selection);
  const std::vector<TObject*> turned(Selection.begin(), Selection.end());
  for (TObject* o : turned)
    if (!o->bLocked && !o->MarkerLine) o->Rotate90(b.left, b.top, b.right, b.bottom);
  for (TObject* o : turned)
    if (o->Kind == KindGroup) o->RecalcLayout();
  UpdateObjects();
}
