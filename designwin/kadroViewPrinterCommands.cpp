// The label view's commands about the printer and the page: print rotation, the printer-model
// enablers, the two sides, dropping the file links of pictures, the RFID tag dialogs, the
// commands the MDI client answers, and the refresh after the document's OLE parts changed.
#include "designwin/TOnScreenEdit.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "objects/TOleObject.h"
#include "richobjects/TGraphics.h"
#include "variables/TVar.h"
#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"

#include <utility>

namespace {

// Asked before the pictures lose their file links; answer 4 goes on.
constexpr int kPrinterCmdsDropLinks = 6506;
// The printer model and language the few model-bound commands depend on.
constexpr int kPrinterCmdsModel = 323;
constexpr int kPrinterCmdsLanguageA = 231;
constexpr int kPrinterCmdsLanguageB = 203;
// The message of an object that could not be inserted.
constexpr int kPrinterCmdsInsertFailed = 1149;

}  // namespace

void kadroView::CmPrintRotation(UINT id) {
  TLabel* label = Label();
  TSVisor& visor = label->GetVisor();
  if (!label->GetPrinter().IsKadroDriver() || !visor.HasPrintRotation()) return;
  const int before = visor.GetQueryValue();
  if (before != 0 && before != 1) return;
  visor.SetPrintRotation(&label->GetPrinter(), id == 650 ? 0 : 1);
  if (visor.GetQueryValue() != before) MarkModified();
}

void kadroView::CePrinterModel(TCommandEnabler& ce) {
  const TSVisor& visor = Label()->GetVisor();
  const bool model = visor.GetPrinterModel() == kPrinterCmdsModel;
  switch (ce.GetId()) {
    case 734: case 731: case 728:
      ce.Enable(!(model && visor.GetPrinterLanguage() == kPrinterCmdsLanguageA));
      break;
    case 726: case 725:
      ce.Enable(model && visor.GetPrinterLanguage() == kPrinterCmdsLanguageB);
      break;
    default:
      ce.Enable(true);
      break;
  }
}

// --- sides ------------------------------------------------------------------------------------

bool kadroView::IsTwoSided() const {
  const TLabelSettings& s = Label()->Settings;
  return s.TwoSided && !s.Plane2 && !s.Plane3;
}

void kadroView::CmSide(UINT id) {
  TLabel* label = Label();
  TLabelSettings& s = label->Settings;
  const bool back = id == 721;
  if (!IsTwoSided() && !s.TwoColourMode) return;
  if (s.TwoColourMode && s.TwoColourBackSide == (back ? 1 : 0)) return;
  EndInPlaceEditing();
  if (StickyTool == 0) Tool = SelectionTool();
  label->DeselectAll();
  // The label counts its sides from 0.
  if (s.TwoColourMode) s.TwoColourBackSide = back ? 1 : 0;
  else s.CurrentSide = back ? 1 : 0;
  if (back) {
    s.SaveLabelOffset();
    s.MirrorLabelOffsetX();
  } else {
    s.RestoreLabelOffset();
  }
  Invalidate(true);
  label->ShowPageStatus();
  MarkModified();
}

void kadroView::CeSide(TCommandEnabler& ce) {
  const TLabelSettings& s = Label()->Settings;
  ce.Enable(IsTwoSided() || s.TwoColourMode);
  const bool reversed = s.IsAcrossReversed();
  ce.SetCheck((ce.GetId() == 720) != reversed ? BF_CHECKED : BF_UNCHECKED);
}

// --- picture links ----------------------------------------------------------------------------

void kadroView::CmDropPictureLinks() {
  if (ContextHelp(138)) return;
  ExtKadroError().Clear();
  int answer = 0;
  ReportError(this, kPrinterCmdsDropLinks, &answer);
  if (answer != 4) return;
  Label()->ClearUnlinkedGraphics();
  MarkModified();
  Invalidate(true);
}

void kadroView::CeDropPictureLinks(TCommandEnabler& ce) {
  // Only a picture that still names its file has a link to drop.
  TLabel* label = Label();
  bool linked = false;
  for (const TObject* o : label->GetObjects())
    if (const auto* picture = dynamic_cast<const TGraphics*>(o); picture != nullptr && o->Variable == nullptr)
      linked = linked || !picture->FileName.empty();
  ce.Enable(CanEdit(false, false) && linked);
}

// --- RFID ---------------------------------------------------------------------------------------

void kadroView::CmRfidDialog(UINT id) {
  if (id == 741) {
    CmRfidTag();
    return;
  }
  if (ContextHelp(id)) return;
  TLabel* label = Label();
  // The tag as it was, for the undo step of an accepted dialog.
  TRFIDTag before(label);
  before = label->GetRFIDTag();
  const bool usedBefore = label->RfidUseTag;
  if (label->GetRFIDTag().ShowRFIDDialog(0, nullptr, this)) {
    label->UndoSnapshotRfidTag(before, usedBefore);
    MarkModified();
    label->GetRFIDTag().UpdateObjectsForPrinter(nullptr);
    label->UpdateObjects();
    Invalidate(true);
  }
}

void kadroView::CmRfidTag() {
  if (ContextHelp(741)) return;
  TLabel* label = Label();
  TRFIDTag& tag = label->GetRFIDTag();
  // The antenna offset moves what the view draws of the tag: a change repaints at once.
  const int32_t offset = tag.PrinterSettings.AntennaOffset;
  TRFIDTag before(label);
  before = tag;
  const bool usedBefore = label->RfidUseTag;
  if (tag.ShowRFIDDialog(1, nullptr, this)) {
    label->UndoSnapshotRfidTag(before, usedBefore);
    MarkModified();
    tag.UpdateObjectsForPrinter(nullptr);
    label->UpdateObjects();
    Invalidate(true);
  }
  if (tag.PrinterSettings.AntennaOffset != offset) {
    Invalidate(true);
    UpdateWindow();
  }
}

void kadroView::CeRfid(TCommandEnabler& ce) {
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 && Label()->GetVisor().SupportsRfid());
}

// The tag lock: the tag needs a type the driver can lock; the first such type of the driver is
// taken when the tag has none.
void kadroView::CmRfidLock() {
  if (ContextHelp(800)) return;
  TLabel* label = Label();
  TRFIDTag& tag = label->GetRFIDTag();
  TSVisor& visor = label->GetVisor();
  TRFIDTag before(label);
  before = tag;
  const bool usedBefore = label->RfidUseTag;
  if (tag.GetTagType() == -1) {
    for (const auto& type : visor.GetTagTypes()) {
      const int id = static_cast<int16_t>(type[4] | (type[5] << 8));
      if (!visor.IsTagLockable(id)) continue;
      tag.SetTagType(id, false);
      break;
    }
    if (tag.GetTagType() == -1) return;
  }
  if (!tag.ShowRFIDDialog(3, nullptr, this)) {
    // The type given for the dialog goes with the dialog that was not accepted.
    if (before.GetTagType() == -1) tag = before;
    return;
  }
  label->UndoSnapshotRfidTag(before, usedBefore);
  MarkModified();
  Invalidate(true);
  UpdateWindow();
}

void kadroView::CeRfidLock(TCommandEnabler& ce) {
  TLabel* label = Label();
  TSVisor& visor = label->GetVisor();
  const int type = label->GetRFIDTag().GetTagType();
  const bool lockable = type == -1 ? visor.AnyTagTypeMarked() : visor.IsTagLockable(type);
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 && visor.IsSynchPrintSupported() && lockable);
}

// --- the MDI client's commands -------------------------------------------------------------------

void kadroView::ForwardToClient(UINT id) {
  TWindow* child = GetParent();
  auto* client = child != nullptr ? dynamic_cast<kadroClient*>(child->GetParent()) : nullptr;
  // The client's own rows: its message handling would route the command back to the view that
  // has the focus.
  if (client != nullptr) client->DispatchCommand(id);
}

void kadroView::CeForwardToClient(TCommandEnabler& ce) {
  TWindow* child = GetParent();
  auto* client = child != nullptr ? dynamic_cast<kadroClient*>(child->GetParent()) : nullptr;
  if (client == nullptr || !client->DispatchCommandEnable(ce)) ce.Enable(false);
}

// --- the object context menu ----------------------------------------------------------------------

void kadroView::CmContextVariable() {
  DropGoneContextObject();
  if (ContextHelp(408)) return;
  // The main frame keeps no window of variables: the object's own editor shows its variable,
  // the wizards opening an object with a variable on that variable's page.
  TObject* object = std::exchange(ContextObject, nullptr);
  if (object == nullptr || object->Variable == nullptr) return;
  TLabel* label = Label();
  label->SetObjectSelected(object, true);
  const POINT centre{(object->Rect.left + object->Rect.right) / 2, (object->Rect.top + object->Rect.bottom) / 2};
  label->EditObjectProperties(POINT{}, false, false, &centre);
  TakeInvalidAreas();
}

void kadroView::CeContextVariable(TCommandEnabler& ce) {
  DropGoneContextObject();
  // An external function's output and a variable that takes no new value have nothing to edit.
  const TVar* variable = ContextObject != nullptr ? ContextObject->Variable : nullptr;
  ce.Enable(CanEdit(false, false) && variable != nullptr && ContextObject->IsSelected() &&
            variable->InputType != VarExternalOutput && !variable->IsInternal);
}

void kadroView::CeContextInputKind(TCommandEnabler& ce) {
  DropGoneContextObject();
  const int kind = ce.GetId() == 432 ? 7 : 5;
  ce.Enable(CanEdit(false, false) && ContextObject != nullptr && ContextObject->IsSelected() &&
            ContextObject->Variable != nullptr && ContextObject->Variable->InputType == kind);
}

void kadroView::CeContextObject(TCommandEnabler& ce) {
  DropGoneContextObject();
  ce.Enable(CanEdit(false, false) && ContextObject != nullptr && ContextObject->IsSelected() &&
            ContextObject->Kind != KindGroup && !ContextObject->bLocked);
}

// --- OLE container commands -----------------------------------------------------------------------

void kadroView::CmEditInsertObject() {
  if (ContextHelp(24313)) return;
  // A new part comes from its server's dialog; without a server the dialog cannot run.
  ReportError(this, kPrinterCmdsInsertFailed);
}

void kadroView::CmEditPasteLink() {
  if (ContextHelp(24312)) return;
  InvalidateSelection();
  Label()->DeselectAll();
  SetSelection(nullptr);
  // A link needs its server: the container's paste ends here, as after an OLE error.
}

// --- OLE parts ----------------------------------------------------------------------------------

bool kadroView::EvOcPartsChanged() {
  // The refresh runs once the framework's own handling is over.
  PostMessage(kViewOleRefresh, 0, 0);
  return true;
}

void kadroView::EvOleRefresh() {
  TLabel* label = Label();
  const RECT before = SelectionArea();
  label->DeselectAll();
  SetSelection(nullptr);
  // The document's parts as the container has them now: a part without an object becomes one.
  TDocumentParts parts(Doc().GetOcDocument());
  label->ConnectOleParts(parts, 1);
  Tool = ToolSelected;
  Invalidate(true);
  const RECT after = SelectionArea();
  MarkModified();
  InvalidateRect(before, true);
  InvalidateRect(after, true);
  Tool = label->GetSelectionRect(false).IsEmpty() && label->GetSelectedOlePart() == nullptr ? ToolSelect : ToolSelected;
}

RECT kadroView::GetInsertPosition() const {
  const TLabel* label = Label();
  const POINT o = label->GetOrigin();
  RECT r = ToLogicalRect(label->ScreenScale, -o.x, -o.y, -o.x, -o.y);
  if (r.left < 0) r.left = r.right = 500;
  if (r.top < 0) r.top = r.bottom = 500;
  const RECT d = ToDeviceRect(label->ScreenScale, r);
  return RECT{d.left + o.x, d.top + o.y, d.right + o.x, d.bottom + o.y};
}
