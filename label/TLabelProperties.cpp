// Editing the properties of the objects under a point (or of every selected one): each through
// its wizard, a guide line through its dialog, empty space through the label set-up wizard.
#include <algorithm>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "label/TLabelDocument.h"
#include "objects/TObject.h"
#include "objects/TUndoData.h"
#include "printer/TKadroPrintDC.h"
#include "platform/framework/TWindow.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TRTFText.h"
#include "variables/TVar.h"
#include "variables/TVarFunction.h"
#include "functions/TOperator.h"
#include "objects/TGroup.h"

namespace {

constexpr int kGuideLineTake = 1;
constexpr int kGuideLineDelete = 106;

RECT PropertiesArea(const TObject* o) {
  if (o->Group == nullptr) return o->Rect;
  const RECT& g = o->Group->Rect;
  return RECT{std::min(o->Rect.left, g.left), std::min(o->Rect.top, g.top), std::max(o->Rect.right, g.right),
              std::max(o->Rect.bottom, g.bottom)};
}

bool PropertiesContains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The label's variable of the ID, or else the output of that ID of one of its functions (a
// function's outputs need not stand in the label's list).
TVar* OutputOrVariable(TLabel& label, int32_t id) {
  if (TVar* v = FindVarByID(label.Vars, id)) return v;
  for (TOperator* f : label.Functions.All())
    for (TVar* out : f->OutVars)
      if (out != nullptr && out->ID == id) return out;
  return nullptr;
}

// The objects an editor took away with the object it edited (the readable text of a GS1-128
// barcode changed to another type): Undo brings them back with the object, Redo takes them away
// again. They name their variables by ID, as the step's own copies do.
class TDroppedObjectsUndo : public TUndoLabelPart {
 public:
  explicit TDroppedObjectsUndo(std::vector<std::unique_ptr<TObject>> objects) : Away(std::move(objects)) {}
  void Trade(TLabelCore& core) override {
    auto& label = static_cast<TLabel&>(core);
    if (!Away.empty()) {
      for (auto& o : Away) {
        if (o->VariableID != 0) o->Variable = OutputOrVariable(label, o->VariableID);
        Back.push_back(o->ID);
        label.AddObject(std::move(o), true);
      }
      Away.clear();
    } else {
      for (uint32_t id : Back)
        if (TObject* o = label.FindObjectById(id)) {
          if (o->Variable != nullptr) o->VariableID = o->Variable->ID;
          std::unique_ptr<TObject> owned = label.RemoveObject(o, false);
          owned->Variable = nullptr;
          Away.push_back(std::move(owned));
        }
      Back.clear();
    }
  }

 private:
  std::vector<std::unique_ptr<TObject>> Away;
  std::vector<uint32_t> Back;
};

// Copies of the other objects that show an output of the function computing the object's
// variable: an editor may take them away with the object's source.
std::vector<std::unique_ptr<TObject>> CopiesOfFellowShowers(TLabel& label, const TObject& object) {
  std::vector<std::unique_ptr<TObject>> copies;
  TVarFunction* source = object.Variable != nullptr ? object.Variable->GetSourceFunction() : nullptr;
  if (source == nullptr) return copies;
  for (TObject* other : label.GetObjects()) {
    if (other == &object || other->Variable == nullptr || !source->HasOutput(other->Variable->ID)) continue;
    std::unique_ptr<TObject> copy = other->Clone();
    copy->VariableID = other->Variable->ID;
    copies.push_back(std::move(copy));
  }
  return copies;
}

}  // namespace

void TLabel::EditObjectProperties(POINT at, bool all, bool barcodeSourcePage, const POINT* logicalAt) {
  const TLabelEditorHooks& hooks = LabelEditorHooks();
  const POINT p = logicalAt != nullptr ? *logicalAt : ToLogicalPoint(ScreenScale, at.x, at.y);
  const std::vector<TObject*> walk(Selection.begin(), Selection.end());
  bool handled = false;
  int lastAnswer = 0;
  for (TObject* o : walk) {
    if (!all && !PropertiesContains(o->Rect, p)) continue;
    // A member of a group is edited through its group.
    if (o->Group != nullptr) {
      InvalidateArea(o->Group->Rect);
      continue;
    }
    std::unique_ptr<TObject> before = o->Clone();
    const RECT oldArea = PropertiesArea(o);
    if (o->UnitsDirty) o->SetupUnits();
    o->ConvertUnits(CurrUnit);
    // A variable that holds values given from outside is edited as the kind it wraps.
    if (o->Variable != nullptr) o->Variable->Undefine();
    bool thisHandled = true;
    switch (o->Kind) {
      case KindText:
      case KindParagraph:
      case KindRichText:
      case KindRectangle:
      case KindEllipse:
      case KindBarcode: {
        // The object leaves the label while its editor runs; the change is one undo step.
        const bool barcode = o->Kind == KindBarcode;
        std::function<int(TLabel&, TObject&)> run;
        if (o->Kind == KindRectangle) {
          run = hooks.RectWizard;
        } else if (o->Kind == KindEllipse) {
          run = hooks.EllipseWizard;
        } else if (barcode) {
          if (hooks.BarcodeWizard)
            run = [&](TLabel& l, TObject& x) { return hooks.BarcodeWizard(l, x, barcodeSourcePage); };
        } else if (auto* rich = dynamic_cast<TRTFText*>(o); rich != nullptr && rich->HasOwnWords()) {
          // A rich text of its own words is edited where they were written: in the rich-text
          // editor.
          run = [rich](TLabel&, TObject&) { return rich->EditInEditor() ? 1 : 2; };
        } else if (hooks.TextWizard) {
          // Paragraphs and rich texts are edited by the text wizard as well.
          run = [&](TLabel& l, TObject& x) { return hooks.TextWizard(l, x, false); };
        }
        if (!run) {
          thisHandled = false;
          break;
        }
        std::vector<std::unique_ptr<TObject>> fellows = CopiesOfFellowShowers(*this, *o);
        TVar* const shownBefore = o->Variable;
        SaveUndo(UndoSelection);
        std::unique_ptr<TObject> owned = RemoveObject(o, false);
        lastAnswer = run(*this, *o);
        if (lastAnswer == 1) {
          // What the editor took away with the change comes back with it, in one step.
          std::vector<std::unique_ptr<TObject>> dropped;
          for (auto& copy : fellows)
            if (FindObjectById(copy->ID) == nullptr) dropped.push_back(std::move(copy));
          std::unique_ptr<TUndoLabelPart> part;
          if (!dropped.empty()) part = std::make_unique<TDroppedObjectsUndo>(std::move(dropped));
          // An editor that gave the shown variable a new definition under its number (the
          // functions reading it keep it) parked the old one: the step brings it back whole.
          if (shownBefore != nullptr && o->Variable != nullptr && o->Variable != shownBefore &&
              o->Variable->ID == shownBefore->ID &&
              std::find(Registry.Parked().begin(), Registry.Parked().end(), shownBefore) != Registry.Parked().end())
            part = UndoPartForReplacedVariable(*shownBefore, std::move(part));
          if (!part) {
            UndoSnapshotObject(UndoChange, before.get());
          } else {
            TObjects one(false);
            one.Add(before.get());
            UndoRecordObjects(UndoChange, one, std::move(part));
          }
          o->RecalcLayout();
        }
        // An object whose variable went away with the editor leaves the label.
        const bool keep = o->Variable == nullptr || std::find(Vars.begin(), Vars.end(), o->Variable) != Vars.end();
        if (keep) {
          o->ViewState = ViewSelected;
          AddObject(std::move(owned), false);
        } else {
          // The deletion is one undo step, whatever the editor answered: Undo brings the object
          // back (without the variable that is gone).
          before->Variable = nullptr;
          before->SecondVariable = nullptr;
          before->VariableID = 0;
          UndoSnapshotObject(UndoDelete, before.get());
          owned->Variable = nullptr;
          owned.reset();
          o = nullptr;
        }
        if (lastAnswer == 1 && barcode) PropagateVariable(nullptr, true, true);
        break;
      }
      case KindPicture: {
        auto* g = static_cast<TGraphics*>(o);
        bool given = false;
        if (g->FileName.empty() && g->StoredGraphicName().empty()) {
          const std::string file =
              hooks.PictureFileDialog ? hooks.PictureFileDialog(*this, false, LastPictureFolder) : std::string();
          if (file.empty()) break;
          g->FileName = file;
          given = true;
        }
        lastAnswer = hooks.PictureWizard ? hooks.PictureWizard(*this, at, g) : 0;
        if (given && lastAnswer != 1) g->FileName.clear();
        break;
      }
      case KindLine:
      case KindInverseBox:
        break;
      default:
        thisHandled = false;
        break;
    }
    if (!thisHandled) continue;
    handled = true;
    InvalidateArea(oldArea);
    if (o != nullptr) InvalidateArea(PropertiesArea(o));
    if (!all) break;
  }
  // A guide line under the point.
  if (!handled) {
    const int index = FindGuideLine(at, false, false, false);
    if (index >= 0 && hooks.GuideLineDialog) {
      const TGuideLine line = Settings.GuideLines[static_cast<size_t>(index)];
      const int answer = hooks.GuideLineDialog(*this, index);
      if (answer == kGuideLineDelete) DeleteGuideLineAt(POINT{line.x, line.y});
      if (Window != nullptr) Window->Invalidate(true);
      handled = true;
    }
  }
  if (handled || all) {
    if (lastAnswer == 1) {
      DocumentModified = true;
      SetDocumentDirty(Document, true);
      UpdateObjects();
    }
  } else {
    NewLabelWizardPending = false;
    RunLabelSetupWizard();
  }
  ShowSelectionStatus(true);
}

void TLabel::RunLabelSetupWizard() {
  const TLabelEditorHooks& hooks = LabelEditorHooks();
  const bool asNew = NewLabelWizardPending;
  NewLabelWizardPending = false;
  const SIZE label{static_cast<LONG>(Settings.LabelSizeX), static_cast<LONG>(Settings.LabelSizeY)};
  const SIZE page{static_cast<LONG>(Settings.PageSizeX), static_cast<LONG>(Settings.PageSizeY)};
  const SIZE phys{static_cast<LONG>(Settings.PhysPageSizeX), static_cast<LONG>(Settings.PhysPageSizeY)};
  // The wizard may change the printer: the printer's device context is made anew afterwards.
  PrintDC.reset();
  if (Settings.IsAcrossReversed()) Settings.RestoreLabelOffset();
  const int answer = hooks.LabelSetupWizard ? hooks.LabelSetupWizard(*this, asNew) : 2;
  if (!PrintDC && !Binding.NoPrinter)
    PrintDC = std::make_unique<TKadroPrintDC>(Printer.GetInfo(), Printer.GetDevMode());
  if (answer == 1) {
    if (Settings.IsAcrossReversed()) {
      Settings.SaveLabelOffset();
      Settings.MirrorLabelOffsetX();
    }
    ApplyPageChange(label, page, phys);
    DocumentModified = true;
    SetDocumentDirty(Document, true);
    if (hooks.LabelSetupFinished) hooks.LabelSetupFinished(*this);
  } else if (Settings.IsAcrossReversed()) {
    // A cancelled wizard leaves the offset mirrored as it was before.
    Settings.SaveLabelOffset();
    Settings.MirrorLabelOffsetX();
  }
  ShowPageStatus();
  UpdateObjects();
}
