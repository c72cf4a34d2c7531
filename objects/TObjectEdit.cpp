// The changes a client makes to an object through its automation face. Each records its undo
// entry before it changes anything, so that the label's ordinary undo takes it back.
#include "objects/TObject.h"
#include "services/MessageIds.h"
#include "variables/TLabelCore.h"
#include "objects/ObjectTurn.h"
#include "objects/TGroup.h"
#include "objects/TUndoData.h"
#include "platform/framework/SysColors.h"
#include "services/ErrorReport.h"
#include "variables/TVar.h"
#include "objects/ObjectKind.h"
#include "objects/TObjects.h"

#include <cctype>

namespace {

bool SameNameAnyCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

void TObject::RecordUndo(bool wholeSelectionWhenGrouped) {
  if (Label == nullptr) return;
  Label->SaveUndo(UndoSelection);
  if (wholeSelectionWhenGrouped && IsGrouped())
    Label->UndoSnapshotObjects(UndoChanged, Label->GetSelection());
  else
    Label->UndoSnapshotObject(UndoChanged, this);
}

bool TObject::SetNameChecked(const std::string& newName) {
  RecordUndo(true);
  if (Label != nullptr)
    for (TObject* o : Label->GetObjects())
      if (o != this && SameNameAnyCase(o->Name, newName)) {
        ReportError(nullptr, Msg::ObjectNameTaken);
        return false;
      }
  // Objects anchored to this one, and the groups that list it, follow it to its new name.
  SetName(newName, false);
  return true;
}

void TObject::SetSelected(bool flag) {
  if (flag == IsSelected()) return;
  Select(flag);
  if (Label != nullptr) {
    if (flag)
      Label->GetSelection().Add(this);
    else
      Label->GetSelection().Detach(this);
  }
  Invalidate();
}

void TObject::SetRotation(int32_t value) {
  RecordUndo(true);
  Invalidate();
  // A turn that stands the object on its side exchanges its frame's width and height, as the
  // view's rotate command does: a picture or a text box keeps its own proportions instead of
  // being drawn turned into the unturned frame. The frame's anchor corner stays where it was.
  if (TurnsSideways(*this, Rotation, value)) {
    std::swap(WidthUnit, HeightUnit);
    AlignToAnchorPoint(SIZE{Height(), Width()});
  }
  Rotation = value;
  NeedsLayout = true;
  RecalcLayout();
  Invalidate();
  if (IsGrouped()) Group->RecalcLayout();
  if (Label != nullptr) Label->UpdateObjects();
}

void TObject::SetLocked(bool flag) {
  RecordUndo(true);
  bLocked = flag;
  if (IsGrouped()) Group->bLocked = flag;
  Invalidate();
}

void TObject::SetAnchorPoint(int32_t point) {
  RecordUndo(true);
  AnchorPoint = point;
  // Where a text's lines sit in its box follows the anchor point: the layout is made again, so
  // that the view and the next print place them alike.
  NeedsLayout = true;
  if (Label != nullptr) RecalcLayout();
  Invalidate();
}

void TObject::SetAnchorElementID(int32_t id) {
  RecordUndo(true);
  AnchorElementID = id;
}

void TObject::SetAnchorLevel(int32_t level) {
  RecordUndo(true);
  AnchorLevel = level;
}

void TObject::SetZOrder(int32_t index) {
  RecordUndo(true);
  // Only stored: the label places the object by it when it next puts the object in.
  ZOrder = index;
  Invalidate();
}

void TObject::SetPageNumber(int32_t page) {
  RecordUndo(true);
  PageNumber = page;
  Invalidate();
}

void TObject::SetFormatID(int32_t id) {
  RecordUndo(true);
  Format = FindLabelFormat(Label, id);
  if (Format == nullptr) {
    id = 0;
    Format = FindLabelFormat(Label, 0);
  }
  FormatID = id;
}

void TObject::Resize(int32_t width, int32_t height) {
  if (IsGrouped()) return;
  RecordUndo(false);
  const bool wasSelected = IsSelected();
  Invalidate();
  const int32_t dw = width - Width(), dh = height - Height();
  SaveTrackRects();
  std::unique_ptr<TObject> self;
  const int32_t storedZ = ZOrder;
  if (Label != nullptr && Label->GetObjects().Contains(this)) self = Label->RemoveObject(this, false);
  ViewState = ViewResizing;
  // Taking the object out notes its place; the stored index (maybe set by a client) decides.
  ZOrder = storedZ;
  ForgetDragTurn();
  const bool edgeThenEdge = ResizeData.KeepProportionsAtCorners && !ResizeData.KeepProportionsAlways;
  if (edgeThenEdge) {
    POINT down{0, dh};
    DragHandle = 7;
    AdjustDrag(down);
    SaveTrackRects();
    POINT right{dw, 0};
    DragHandle = 5;
    AdjustDrag(right);
  } else {
    POINT corner{dw, dh};
    DragHandle = 8;
    AdjustDrag(corner);
  }
  ViewState = ViewNormal;
  if (self) Label->AddObject(std::move(self), false);
  FitToNewSize();
  ForgetDragTurn();
  SetupUnits();
  if (NeedsLayout) RecalcLayout();
  // Back to the state it had: an object that was not selected does not join the selection.
  if (wasSelected) {
    ViewState = ViewSelected;
    if (Label != nullptr && !Label->GetSelection().Contains(this)) Label->GetSelection().Add(this);
  }
  Invalidate();
  if (Label != nullptr) Label->UpdateObjects();
}

int32_t TObject::SetVariable(int32_t id) {
  RecordUndo(true);
  if (id == -1) return 0;
  TVar* variable = FindLabelVariable(Label, id);
  if (variable == nullptr) return -1;
  if (!LinkVariable(variable, false)) return -1;
  Invalidate();
  // The object shows at once what the variable shows on the design view; where that is nothing,
  // or a text the object's format refuses, a sample as long as the variable in the object's own
  // characters holds its place.
  TKadroContents value;
  variable->ComputeValue(value, 0, true);
  if (value.IsEmpty() || !SetContents(value, -1, -1)) ApplyPicture(variable->Length);
  RecalcContents();
  NeedsLayout = true;
  RecalcLayout();
  Invalidate();
  if (IsGrouped()) Group->RecalcLayout();
  return 0;
}

COLORREF TObject::GetColor() const { return ResolveStoredColor(Color); }

void TObject::SetColor(int32_t value) {
  Color = static_cast<COLORREF>(value);
  // No undo step records a colour, so the label is marked here or the change could be lost.
  if (Label != nullptr) Label->SetDirty(true);
  Invalidate();
}
