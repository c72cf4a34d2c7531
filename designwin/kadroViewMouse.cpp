// The mouse state machine of the label view: selecting by click and band, moving and sizing the
// selection, the anchor point, guide lines, sheet-layout markers, the zoom band, the hand, the
// wheel, double clicks and the context menus. The label does the geometry; the view decides
// which operation runs, in which state, with which point.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "designwin/TOnScreenEdit.h"
#include "designwin/TRuler.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TScroller.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/WinGdi.h"
#include "platform/utility/DeviceScale.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"

namespace {

// Guide lines under drag run across the whole client area.
constexpr int kMouseGuideLength = 9999;
// The band repainted around a guide line taken out of the label.
constexpr int kMouseGuideBand = 3;
// A zoom band narrower or lower than this counts as a click.
constexpr int kMouseZoomClick = 4;
// Line steps per wheel notch.
constexpr int kMouseWheelLines = 3;
// The object context menu opens this far left of and above the pointer.
constexpr int kMouseMenuShift = 10;
// The keys of a double click the Enter key makes.
constexpr UINT kMouseKeyboardRequest = 0x1000;

bool MouseAltDown() { return kadro::platform::GetKeyState(VK_MENU) < 0; }

// The rulers' position marks: a line at a client point on each ruler, or a band over a client
// rectangle's span on each.
void RulerMarksAt(const kadroView& view, POINT client) {
  if (view.Child == nullptr) return;
  if (view.Child->HorizontalRuler != nullptr) view.Child->HorizontalRuler->ShowMark(client.x, 1);
  if (view.Child->VerticalRuler != nullptr) view.Child->VerticalRuler->ShowMark(client.y, 1);
}

void RulerMarksOf(const kadroView& view, const RECT& client) {
  if (view.Child == nullptr) return;
  if (view.Child->HorizontalRuler != nullptr)
    view.Child->HorizontalRuler->ShowMark(client.left, static_cast<int>(client.right - client.left));
  if (view.Child->VerticalRuler != nullptr)
    view.Child->VerticalRuler->ShowMark(client.top, static_cast<int>(client.bottom - client.top));
}

// The object a press takes: the uppermost one under the point that takes the press by its own
// hit test (an unfilled frame only by its edges: a text inside it, not the frame), never a
// group's member nor an embedded part, which its server handles.
TObject* TopObjectAt(TLabel& label, POINT device) {
  const POINT at = ToLogicalPoint(label.ScreenScale, device.x, device.y);
  const std::vector<TObject*>& order = label.GetZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->HitTest(at) && (*it)->AcceptsHit(at)) return (*it)->Kind == KindOle ? nullptr : *it;
  return nullptr;
}

// Erases the marks the rulers show (a new object takes the place of the one they marked).
void RulerMarksCleared(const kadroView& view) {
  if (view.Child == nullptr) return;
  for (TRuler* ruler : {view.Child->HorizontalRuler, view.Child->VerticalRuler})
    if (ruler != nullptr && ruler->MarkVisible) ruler->ShowMark(-1, 0);
}

// The selection's rectangle in client pixels, without its handles' margin (a move or a resize
// in progress has changed it already).
RECT SelectionInClient(const kadroView& view) {
  const TLabel* label = view.Label();
  if (label == nullptr) return RECT{};
  const RECT r = label->GetSelectionRect(false);
  const POINT o = view.GetScrollOffset();
  return RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
}

RECT MouseNormalised(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

RECT MouseShift(const RECT& r, POINT by) { return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

}  // namespace

// --- feedback -----------------------------------------------------------------------------------

void kadroView::EnsureDragDC() {
  if (!DragDC) DragDC = std::make_unique<TClientDC>(*this);
}

void kadroView::DropDragDC() {
  if (!DragDC) return;
  if (SavedRop != 0) DragDC->SetROP2(SavedRop);
  SavedRop = 0;
  DragDC.reset();
}

void kadroView::DrawBand() {
  EnsureDragDC();
  // Drawn in NOT mode: a second drawing at the same place gives back the bits.
  const int rop = DragDC->SetROP2(R2_NOT);
  DragDC->SelectStockObject(NULL_BRUSH);
  DragDC->SelectStockObject(BLACK_PEN);
  DragDC->Rectangle(DragRect.left, DragRect.top, DragRect.right + 1, DragRect.bottom + 1);
  DragDC->RestoreObjects();
  DragDC->SetROP2(rop);
}

void kadroView::DrawGuideLine(int tool, POINT at) {
  EnsureDragDC();
  const int rop = DragDC->SetROP2(R2_NOT);
  DragDC->SelectStockObject(BLACK_PEN);
  if (tool == ToolGuideV) {
    DragDC->MoveTo(at.x, 0);
    DragDC->LineTo(at.x, kMouseGuideLength);
  } else {
    DragDC->MoveTo(0, at.y);
    DragDC->LineTo(kMouseGuideLength, at.y);
  }
  DragDC->RestoreObjects();
  DragDC->SetROP2(rop);
}

void kadroView::SnapPoint(POINT& point, UINT) const {
  TLabel* label = Label();
  const POINT o = GetScrollOffset();
  POINT p = ToLogicalPoint(label->ScreenScale, point.x + o.x, point.y + o.y);
  // A guide line that caught one axis keeps that axis: bit 1 is a horizontal line (y), bit 2 a
  // vertical one (x); the grid snaps only the other.
  const int caught = label->SnapToGuideLines(p);
  const bool grid = DeskTop.IsSnapToGrid();
  if (caught != 3 && grid) label->SnapToGrid(p, (caught & 1) != 0, (caught & 2) != 0);
  const POINT d = ToDevicePoint(label->ScreenScale, p.x, p.y);
  point = POINT{d.x - o.x, d.y - o.y};
}

void kadroView::CheckPointerTool() {
  // The toolbox shows the pointer button again.
  CheckToolbox(201);
}

void kadroView::ResetToolAfterEditor() { Tool = StickyTool != 0 ? StickyTool : SelectionTool(); }

void kadroView::EndInPlaceEditing() {
  TLabel* label = Label();
  if (!label || !label->IsEditingInPlace()) return;
  label->CloseInPlaceEditor();
  ResetToolAfterEditor();
  // The status bar no longer says that a text is typed; the bars read the selection again.
  label->ShowSelectionStatus(true);
  TakeInvalidAreas();
}

// --- press ------------------------------------------------------------------------------------

void kadroView::EvLButtonDown(UINT modKeys, POINT point) {
  TLabel* label = Label();
  if (!label) return;
  SyncLabel();
  PressMayChangeNothing = false;
  if (TWindow::GetFocus() != this) SetFocus();
  const POINT o = GetScrollOffset();
  const POINT device{point.x + o.x, point.y + o.y};
  const bool shift = (modKeys & MK_SHIFT) != 0, ctrl = (modKeys & MK_CONTROL) != 0;
  // Sheet-layout markers.
  if (LayoutMode == 1) {
    HitCode = LayoutDrag = label->HitTestHandles(device);
    if (LayoutDrag != 0) {
      EnsureDragDC();
      SavedRop = DragDC->SetROP2(R2_NOT);
      DragDC->SelectStockObject(NULL_BRUSH);
      DragPoint = DragStart = point;
      label->QueryPaperExtents();
      label->BeginLayoutDrag(LayoutDrag);
      Invalidate(true);
      UpdateWindow();
      label->DrawLayoutMarker(*DragDC, LayoutDrag);
      SetCapture();
    }
    return;
  }
  // An OLE part active in place is only deactivated.
  if (IsPartActive()) {
    Deactivate();
    Invalidate(true);
    return;
  }
  if (HandMode) {
    DragPoint = DragStart = point;
    return;
  }
  const RECT oldArea = SelectionArea();
  EnsureDragDC();
  DragPoint = DragStart = point;
  DragRect = RECT{point.x, point.y, point.x, point.y};
  const bool mayEdit = CanEdit(false, false);
  // An in-place editor takes clicks inside its text; a click outside ends the editing.
  if (label->IsEditingInPlace() && Tool != ToolZoom) {
    if (EditorOn(label)->PlaceCaretAt(ToLogicalPoint(label->ScreenScale, device.x, device.y)) == 1) {
      DropDragDC();
      return;
    }
    EndInPlaceEditing();
  }
  // A rich-edit control takes presses inside its object; a press outside closes it.
  if (RichEditor != nullptr && Tool != ToolZoom) {
    const POINT p = ToLogicalPoint(label->ScreenScale, device.x, device.y);
    const RECT& r = RichEditedObject != nullptr ? RichEditedObject->Rect : RECT{};
    if (p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom) {
      DropDragDC();
      return;
    }
    CloseRichEditor();
    ResetToolAfterEditor();
  }
  // Selection tools.
  if (Tool == ToolSelect || Tool == ToolSelected) {
    if (!mayEdit) {
      DropDragDC();
      return;
    }
    HitCode = label->HitTestHandles(device);
    if (shift && HitCode == 1) HitCode = 0;
    if (HitCode == 0) {
      if (!label->GetSelection().Empty() && !shift) {
        InvalidateSelection();
        label->DeselectAll();
        SetSelection(nullptr);
        Tool = ToolSelect;
        UpdateWindow();
      }
      // A press on an object that is not selected takes it: the same press drags it along.
      if (!shift && !ctrl) {
        TObject* hit = TopObjectAt(*label, device);
        if (hit != nullptr) {
          label->SetObjectSelected(hit, true);
          InvalidateSelection();
          HitCode = label->HitTestHandles(device);
          if (HitCode == 1) {
            Tool = ToolSelected;
          } else {
            label->DeselectAll();
            HitCode = 0;
          }
        }
      }
    }
    if (HitCode == 1) {
      InvalidateSelection();
      PressMayChangeNothing = true, ModifiedBeforePress = Doc().IsDirty(), PressPoint = point;
      PressSelection = label->GetSelectionRect(false);
      label->BeginMoveSelection();
      UpdateWindow();
      MarkModified();
      RulerMarksOf(*this, SelectionInClient(*this));
    } else if (HitCode >= 3 && HitCode <= 11) {
      if (ctrl) {
        Tool = ToolAnchor;
      } else {
        InvalidateSelection();
        label->BeginResizeSelection(device);
        UpdateWindow();
        // The operation runs from the handle's exact place on the selection.
        const RECT r = label->GetSelectionRect(false);
        POINT h = device;
        const int col = (HitCode - 3) % 3, row = (HitCode - 3) / 3;
        if (col == 0) h.x = r.left;
        if (col == 2) h.x = r.right;
        if (row == 0) h.y = r.top;
        if (row == 2) h.y = r.bottom;
        if (HitCode == 7) h = device;
        DragPoint = DragStart = POINT{h.x - o.x, h.y - o.y};
        DragRect = RECT{DragStart.x, DragStart.y, DragStart.x, DragStart.y};
      }
      MarkModified();
    } else if (HitCode == 20 || HitCode == 21) {
      // The line leaves the label while it is dragged; released outside the view it is gone.
      label->DeleteGuideLineAt(ToLogicalPoint(label->ScreenScale, device.x, device.y));
      if (HitCode == 20)
        InvalidateRect(RECT{0, point.y - kMouseGuideBand, kMouseGuideLength, point.y + kMouseGuideBand}, true);
      else
        InvalidateRect(RECT{point.x - kMouseGuideBand, 0, point.x + kMouseGuideBand, kMouseGuideLength}, true);
      UpdateWindow();
      Tool = HitCode == 20 ? ToolGuideH : ToolGuideV;
      MarkModified();
    }
  }
  switch (Tool) {
    case ToolSelect:
      if (!mayEdit) break;
      Tool = ToolBand;
      DrawBand();
      SetCapture();
      break;
    case ToolSelected:
      if (!mayEdit) break;
      if (HitCode == 0) {
        Tool = ToolBandAdding;
        DrawBand();
        SetCapture();
      } else if (HitCode == 1) {
        Tool = ToolMoving;
        SetCapture();
      } else if (HitCode >= 3 && HitCode <= 11) {
        Tool = ToolSizing;
        SetCapture();
      }
      break;
    case ToolZoom:
      Tool = ToolZoomBand;
      DrawBand();
      SetCapture();
      break;
    case ToolRectangle: case ToolLine: case ToolInverse: case ToolParagraph: case ToolDataParagraph:
    case ToolRichText: case ToolEllipse: case ToolCurvedText: case ToolFreeLine:
      PlaceShape(modKeys, point, oldArea);
      break;
    case ToolText: case ToolDataText: case ToolRfidText: case ToolText2: {
      TObject* hit = label->ObjectAtPoint(device);
      if (hit != nullptr && hit->Kind == KindText && hit->Variable == nullptr &&
          (Tool == ToolText || Tool == ToolText2)) {
        if (label->IsEditingInPlace()) EndInPlaceEditing();
        auto* editor = new TOnScreenEdit(label, static_cast<TText*>(hit), false);
        label->OpenInPlaceEditor(std::unique_ptr<TInPlaceEditor>(editor));
        editor->PlaceCaretAt(ToLogicalPoint(label->ScreenScale, device.x, device.y));
        Tool = ToolEditing;
        if (StickyTool == 0) CheckPointerTool();
        break;
      }
      const unsigned flags = Tool == ToolDataText ? InsertFromSource : Tool == ToolRfidText ? InsertRfid
                             : Tool == ToolText2 ? InsertInPlace : 0;
      PlaceObject(KindText, flags, device, oldArea);
      break;
    }
    case ToolGraphics: case ToolDataGraphics: case ToolGraphics2:
      PlaceObject(KindPicture, Tool == ToolDataGraphics ? InsertFromSource : Tool == ToolGraphics2 ? InsertClipArt : 0,
                  device, oldArea);
      break;
    case ToolBarcode: case ToolDataBarcode: case ToolRfidBarcode:
      PlaceObject(KindBarcode, Tool == ToolDataBarcode ? InsertFromSource : Tool == ToolRfidBarcode ? InsertRfid : 0,
                  device, oldArea);
      break;
    case ToolAnchor:
      label->SetAnchorPointAt(device);
      Tool = ToolSelected;
      break;
    case ToolGuideH:
    case ToolGuideV:
      EnsureDragDC();
      SavedRop = DragDC->GetROP2();
      DrawGuideLine(Tool, point);
      HitCode = Tool == ToolGuideV ? 21 : 20;
      SetCapture();
      EvSetCursor();
      MarkModified();
      break;
    default:
      break;
  }
  // Nothing left to draw on: the operation that would keep the drag DC did not start.
  if (Tool != ToolBand && Tool != ToolBandAdding && Tool != ToolZoomBand && Tool != ToolMoving &&
      Tool != ToolSizing && Tool != ToolGuideH && Tool != ToolGuideV)
    DropDragDC();
  label->ShowSelectionStatus(true);
  TakeInvalidAreas();
}

// --- placing new objects ---------------------------------------------------------------------

void kadroView::PlaceObject(int kind, unsigned flags, POINT device, const RECT& oldArea) {
  TLabel* label = Label();
  if (StickyTool == 0) CheckPointerTool();
  RulerMarksCleared(*this);
  InvalidateSelection();
  const int before = label->LastId;
  label->CtrlHeld = kadro::platform::GetKeyState(VK_CONTROL) < 0;
  const int result = label->InsertNewObject(kind, device, flags, 0);
  label->CtrlHeld = false;
  if (result < 0 || (label->LastId == before && !label->IsEditingInPlace())) {
    // Nothing placed (a wizard cancelled): back to the sticky tool or the pointer.
    Tool = StickyTool != 0 ? StickyTool : SelectionTool();
    return;
  }
  if (!oldArea.IsEmpty()) InvalidateRect(oldArea, true);
  InvalidateSelection();
  Tool = label->IsEditingInPlace() ? ToolEditing : StickyTool != 0 ? StickyTool : ToolSelected;
  MarkModified();
}

void kadroView::PlaceShape(UINT modKeys, POINT point, const RECT& oldArea) {
  TLabel* label = Label();
  if (StickyTool == 0) CheckPointerTool();
  RulerMarksCleared(*this);
  SnapPoint(point, modKeys);
  const POINT o = GetScrollOffset();
  const POINT device{point.x + o.x, point.y + o.y};
  int kind = KindRectangle;
  switch (Tool) {
    case ToolInverse: kind = KindInverseBox; break;
    case ToolLine: case ToolFreeLine: kind = KindLine; break;
    case ToolEllipse: kind = KindEllipse; break;
    case ToolParagraph: case ToolDataParagraph: kind = KindParagraph; break;
    case ToolRichText: kind = KindRichText; break;
    case ToolCurvedText: kind = KindCurvedText; break;
    default: break;
  }
  const int before = label->LastId;
  ModifiedBeforeShape = Doc().IsDirty();
  label->CtrlHeld = (modKeys & MK_CONTROL) != 0;
  const int result = label->InsertNewObject(kind, device, Tool == ToolDataParagraph ? InsertFromSource : 0, 0);
  label->CtrlHeld = false;
  TObject* placed = label->LastId != before ? label->FindObjectById(static_cast<uint32_t>(label->LastId)) : nullptr;
  if (result < 0 || placed == nullptr) {
    Tool = StickyTool != 0 ? StickyTool : ToolSelect;
    DropDragDC();
    return;
  }
  // An object that waits for its size is dragged out by the view like any sized selection.
  if (placed->ViewState == ViewResizing && !label->GetSelection().Contains(placed)) label->GetSelection().Add(placed);
  if (!oldArea.IsEmpty()) InvalidateRect(oldArea, true);
  InvalidateSelection();
  if (Tool == ToolFreeLine && placed->Kind == KindLine) {
    static_cast<TRectangle*>(placed)->SetFreeAngle(1);
    placed->DragHandle = 2;
  }
  MarkModified();
  NewRichTextPending = placed->Kind != KindRichText ? 0 : (modKeys & MK_CONTROL) != 0 ? 2 : 1;
  if (placed->ViewState != ViewResizing) {
    Tool = StickyTool != 0 ? StickyTool : ToolSelected;
    DropDragDC();
    return;
  }
  UpdateWindow();
  // The pointer jumps to the handle the new object is sized by.
  const RECT sel = label->GetSelectionRect(false);
  POINT jump{sel.Width(), sel.Height()};
  if (Tool == ToolLine) jump = POINT{sel.Width() + 5, sel.Height() / 2};
  if (Tool == ToolFreeLine) jump = POINT{sel.Width() + 5, 0};
  const POINT screen = kadro::platform::GetCursorPos();
  kadro::platform::SetCursorPos(screen.x + jump.x, screen.y + jump.y);
  point = POINT{point.x + jump.x, point.y + jump.y};
  HitCode = label->HitTestHandles(POINT{point.x + o.x, point.y + o.y});
  EvSetCursor();
  DragPoint = DragStart = point;
  DragRect = RECT{point.x, point.y, point.x, point.y};
  EnsureDragDC();
  Tool = ToolSizing;
  SetCapture();
}

// --- move -------------------------------------------------------------------------------------

void kadroView::EvMouseMove(UINT modKeys, POINT point) {
  TLabel* label = Label();
  if (!label) return;
  SyncLabel();
  // Panning with the hand.
  if (HandMode) {
    if ((modKeys & MK_LBUTTON) == 0 || !GetScroller()) return;
    TScroller& s = *GetScroller();
    const long qx = (point.x - DragPoint.x) / s.XUnit, qy = (point.y - DragPoint.y) / s.YUnit;
    if (qx == 0 && qy == 0) return;
    s.ScrollTo(s.XPos - qx, s.YPos - qy);
    SyncLabel();
    label->StoreViewCenter();
    DragPoint.x += static_cast<LONG>(qx * s.XUnit);
    DragPoint.y += static_cast<LONG>(qy * s.YUnit);
    return;
  }
  const bool alt = MouseAltDown();
  const bool ctrl = (modKeys & MK_CONTROL) != 0;
  // Automatic scrolling while dragging outside the view.
  const bool bandTool = Tool == ToolBand || Tool == ToolZoomBand || Tool == ToolBandAdding;
  if (!ContainsClientPoint(point) && GetScroller() && GetScroller()->AutoMode && !alt && Tool != ToolSizing &&
      Tool != ToolGuideH && Tool != ToolGuideV && TWindow::GetCapture() == this) {
    if (bandTool && DragDC) DrawBand();
    const POINT before = GetScrollOffset();
    GetScroller()->AutoScroll();
    SyncLabel();
    label->StoreViewCenter();
    const POINT after = GetScrollOffset();
    // The start stays on the same label point.
    DragStart.x -= after.x - before.x;
    DragStart.y -= after.y - before.y;
    if (bandTool && DragDC) {
      UpdateWindow();
      DragPoint = point;
      DragRect = MouseNormalised(DragStart, DragPoint);
      DrawBand();
    }
  }
  const POINT o = GetScrollOffset();
  // A layout marker under drag; without a press the pointer only says which marker it is over
  // (the label's object tools do not act on the sheet layout).
  if (LayoutMode == 1) {
    if (LayoutDrag != 0) {
      EnsureDragDC();
      label->DrawLayoutMarker(*DragDC, LayoutDrag);
      label->DragLayoutMarker(LayoutDrag, POINT{point.x - DragStart.x, point.y - DragStart.y});
      label->DrawLayoutMarker(*DragDC, LayoutDrag);
      // The panel follows the marker.
      if (Child != nullptr) Child->UpdateDimensions();
    } else {
      HitCode = label->HitTestHandles(POINT{point.x + o.x, point.y + o.y});
      RulerMarksAt(*this, point);
    }
  } else {
    if (Tool == ToolSizing) {
      SnapPoint(point, modKeys);
    } else if (Tool == ToolMoving && (ContainsClientPoint(point) || !alt)) {
      // The axis lock holds inside this view only: a drag towards another view goes free.
      if (ctrl) {
        const long dx = std::labs(point.x - DragStart.x), dy = std::labs(point.y - DragStart.y);
        MoveLockH = dx > dy;
        MoveLockV = !MoveLockH;
      } else {
        MoveLockH = MoveLockV = false;
      }
      if (MoveLockH) point.y = DragStart.y;
      if (MoveLockV) point.x = DragStart.x;
    }
    switch (Tool) {
      case ToolSelect:
      case ToolSelected:
        HitCode = label->HitTestHandles(POINT{point.x + o.x, point.y + o.y});
        RulerMarksAt(*this, point);
        break;
      case ToolBand:
      case ToolZoomBand:
      case ToolBandAdding:
        if (DragDC) DrawBand();
        DragPoint = point;
        DragRect = MouseNormalised(DragStart, DragPoint);
        DrawBand();
        RulerMarksOf(*this, DragRect);
        break;
      case ToolMoving:
        EnsureDragDC();
        if (ContainsClientPoint(point) || !alt) {
          if (DropMode != DropNone) {
            DropMode = DropNone;
            EvSetCursor();
          }
          const POINT offset{point.x - DragStart.x, point.y - DragStart.y};
          if (label->CanMoveSelectionTo(offset)) {
            label->DragSelectedObjects(*DragDC, offset, MoveLockH, MoveLockV);
            DragPoint = point;
            RulerMarksOf(*this, SelectionInClient(*this));
          } else {
            // The pointer stays where the last accepted move left it.
            const POINT screen = kadro::platform::GetCursorPos();
            kadro::platform::SetCursorPos(screen.x - (point.x - DragPoint.x), screen.y - (point.y - DragPoint.y));
          }
        } else {
          label->DragSelectedObjects(*DragDC, POINT{0, 0}, false, false);
          DragPoint = DragStart;
          TrackDropTarget(modKeys, point);
        }
        break;
      case ToolSizing: {
        EnsureDragDC();
        POINT offset{point.x - DragStart.x, point.y - DragStart.y};
        label->ResizeSelectedObjects(*DragDC, offset);
        DragPoint = point;
        RulerMarksOf(*this, SelectionInClient(*this));
        break;
      }
      case ToolText: case ToolDataText: case ToolParagraph: case ToolDataParagraph: case ToolRichText:
      case ToolRfidText: case ToolCurvedText: case ToolText2:
        DragPoint = point;
        break;
      case ToolGuideH:
      case ToolGuideV:
        DrawGuideLine(Tool, DragPoint);
        DragPoint = point;
        DrawGuideLine(Tool, DragPoint);
        RulerMarksAt(*this, point);
        break;
      default:
        break;
    }
  }
  LastMousePoint = POINT{point.x + o.x, point.y + o.y};
  ShowDimensions();
}

// --- release ----------------------------------------------------------------------------------

void kadroView::EvLButtonUp(UINT modKeys, POINT point) {
  TLabel* label = Label();
  if (!label) return;
  SyncLabel();
  const bool pressedHere = point.x == PressPoint.x && point.y == PressPoint.y;
  const bool alt = MouseAltDown();
  // A new object waiting for its size, released where it was pressed: the pointer is read.
  if (Tool == ToolSizing && DragPoint.x == DragStart.x && DragPoint.y == DragStart.y)
    point = ScreenToClient(kadro::platform::GetCursorPos());
  // Sheet-layout markers.
  if (LayoutMode == 1) {
    const int marker = std::exchange(LayoutDrag, 0);
    if (marker == 0) return;
    EnsureDragDC();
    label->DrawLayoutMarker(*DragDC, marker);
    label->DragLayoutMarker(marker, POINT{point.x - DragStart.x, point.y - DragStart.y});
    label->ApplyPaperSize();
    label->PageDragActive = false;
    DropDragDC();
    if (point.x == DragStart.x && point.y == DragStart.y) {
      label->ShowGapMarkers = !label->ShowGapMarkers;
    } else {
      SyncLabel();
      label->UpdateViewExtent(0);
      MarkModified();
    }
    if (Child != nullptr) Child->UpdateDimensions();
    Invalidate(true);
    HitCode = 0;
    TWindow::ReleaseCapture();
    return;
  }
  // Guide line released: added back only inside the view.
  if (Tool == ToolGuideH || Tool == ToolGuideV) {
    DrawGuideLine(Tool, DragPoint);
    DropDragDC();
    DragPoint = point;
    if (ContainsClientPoint(point)) {
      const POINT o = GetScrollOffset();
      label->AddGuideLine(Tool == ToolGuideH, ToLogicalPoint(label->ScreenScale, point.x + o.x, point.y + o.y));
      Invalidate(true);
    }
    TWindow::ReleaseCapture();
    Tool = label->GetSelection().Empty() ? ToolSelect : ToolSelected;
    HitCode = 0;
    return;
  }
  if (!DragDC) return;
  if (Tool == ToolSizing) SnapPoint(point, modKeys);
  switch (Tool) {
    case ToolBand:
    case ToolZoomBand:
    case ToolBandAdding:
      DrawBand();
      break;
    case ToolMoving:
      // The Ctrl axis lock holds a move inside this view; a drop into another view lands where
      // the pointer is.
      if (ContainsClientPoint(point) || !alt) {
        if (MoveLockH) point.y = DragStart.y;
        if (MoveLockV) point.x = DragStart.x;
        const POINT offset{point.x - DragStart.x, point.y - DragStart.y};
        if (label->CanMoveSelectionTo(offset)) label->DragSelectedObjects(*DragDC, offset, MoveLockH, MoveLockV);
        DropMode = DropNone;
      } else {
        label->DragSelectedObjects(*DragDC, POINT{0, 0}, false, false);
        TrackDropTarget(modKeys, point);
      }
      break;
    case ToolSizing: {
      POINT offset{point.x - DragStart.x, point.y - DragStart.y};
      label->ResizeSelectedObjects(*DragDC, offset);
      break;
    }
    default:
      break;
  }
  DragPoint = point;
  DragRect = MouseNormalised(DragStart, DragPoint);
  TWindow::ReleaseCapture();
  const bool ctrl = kadro::platform::GetKeyState(VK_CONTROL) < 0;
  const POINT o = GetScrollOffset();
  switch (Tool) {
    case ToolBand:
    case ToolBandAdding: {
      if (Tool == ToolBandAdding) InvalidateSelection();
      const int count = label->SelectInRect(MouseShift(DragRect, o), Tool == ToolBandAdding, ctrl);
      if (count < 1) {
        Tool = ToolSelect;
      } else {
        Tool = ToolSelected;
        // One OLE object selected makes its part the view's selected part.
        SetSelection(label->GetSelection().Size() == 1 && label->IsOleObjectSelected() ? label->GetSelectedOlePart()
                                                                                        : nullptr);
        InvalidateSelection();
      }
      break;
    }
    case ToolMoving:
    case ToolSizing: {
      const bool mayBeUnchanged =
          std::exchange(PressMayChangeNothing, false) && Tool == ToolMoving && pressedHere && DropMode == DropNone;
      InvalidateSelection();
      label->FinishObjectDrag(*DragDC);
      InvalidateSelection();
      // Nothing moved: no undo step, and the label is as changed as before.
      if (mayBeUnchanged && label->GetSelectionRect(false) == PressSelection) {
        label->TakeBackUnmovedMove();
        if (!ModifiedBeforePress) KeepUnmodified();
      }
      Tool = StickyTool != 0 ? StickyTool : ToolSelected;
      MoveLockH = MoveLockV = false;
      // So is a new rich text, in the rich-text editor or (Ctrl) the text wizard.
      if (const int rich = std::exchange(NewRichTextPending, 0); rich != 0) {
        TObjects& selection = label->GetSelection();
        TObject* fresh = selection.Empty() ? nullptr : selection[selection.Size() - 1];
        if (selection.Size() == 1)
          FillNewRichText(fresh, rich == 2);
        else if (fresh != nullptr && fresh->Kind == KindRichText && fresh->Variable == nullptr)
          label->UndoSnapshotObjects(UndoInserted, selection);
      }
      break;
    }
    case ToolZoomBand:
      if (DragRect.Width() < kMouseZoomClick || DragRect.Height() < kMouseZoomClick) {
        if (alt) CmZoomOut();
        else CmZoomIn();
        Tool = ToolZoom;
      } else {
        label->PushZoomState(MouseShift(DragRect, o).Grown(5));
        Invalidate(true);
        Tool = label->IsEditingInPlace() ? ToolEditing : SelectionTool();
        CheckPointerTool();
        StickyTool = 0;
      }
      break;
    default:
      break;
  }
  DropDragDC();
  if (DropMode != DropNone) {
    DropSelection(point);
    DropMode = DropNone;
    RulerMarksAt(*this, point);
  }
  label->ShowSelectionStatus(true);
  HitCode = label->HitTestHandles(POINT{point.x + o.x, point.y + o.y});
  EvSetCursor();
  TakeInvalidAreas();
}

// --- double click, right button, wheel ----------------------------------------------------------

void kadroView::EvLButtonDblClk(UINT modKeys, POINT point) {
  TLabel* label = Label();
  if (!label) return;
  // Refused only by layout mode or the edit lock: the label's set-up is what may change.
  if (!CanEdit(false, false)) {
    if (CanEdit(false, true)) {
      label->RunLabelSetupWizard();
      AfterLabelSetup();
    }
    return;
  }
  if (Tool == ToolZoom) return;
  const POINT o = GetScrollOffset();
  const POINT device{point.x + o.x, point.y + o.y};
  if (label->OleObjectAtPoint(device) != nullptr && LayoutMode == 0) {
    // Opening or activating a part needs its server, which this platform has not: the part
    // only becomes the selected one.
    if ((modKeys & MK_CONTROL) == 0) SetSelection(label->GetSelectedOlePart());
  } else if (TObject* hit = label->ObjectAtPoint(device); hit != nullptr && hit->Kind == KindParagraph) {
    // Paragraphs are typed into on the view; rich texts keep their formatting in their editor.
    OpenRichEditor(hit);
  } else {
    // The Enter key asks for the properties of every selected object.
    label->EditObjectProperties(device, (modKeys & kMouseKeyboardRequest) != 0, false);
  }
  TakeInvalidAreas();
}

void kadroView::EvRButtonUp(UINT modKeys, POINT point) {
  TLabel* label = Label();
  if (!label) return;
  if (LayoutMode != 0 || HandMode) return;
  // An operation in progress ends first.
  if (Tool == ToolBand || Tool == ToolMoving || Tool == ToolSizing || Tool == ToolZoomBand || Tool == ToolBandAdding)
    EvLButtonUp(modKeys, point);
  if (!CanEdit(false, false)) return;
  ContextPoint = point;
  ContextObject = nullptr;
  const POINT o = GetScrollOffset();
  const POINT device{point.x + o.x, point.y + o.y};
  const auto show = [&](unsigned menuId, POINT at, bool lineLike) {
    LastContextMenu = menuId;
    HitCode = 0;
    // The menus come from the language module.
    const kadro::platform::MenuResource* res = ResModule != nullptr ? ResModule->LoadMenu(menuId) : nullptr;
    if (res == nullptr) return;
    std::unique_ptr<TMenu> menu = TMenu::FromResource(*res);
    if (!menu || menu->Items().empty() || !menu->Items()[0].popup) return;
    TMenu& popup = *menu->Items()[0].popup;
    if (lineLike) {
      auto& items = popup.Items();
      if (items.size() > 8) items.erase(items.begin() + 8);
      if (items.size() > 7) items.erase(items.begin() + 7);
    }
    popup.TrackPopupMenu(0, ClientToScreen(at), *this);
  };
  if (label->OleObjectAtPoint(device) != nullptr) {
    SetSelection(label->GetSelectedOlePart());
    if (GetSelectedPart() == nullptr) return;
    show(32405, point, false);
    return;
  }
  if (TObject* hit = label->ObjectAtPoint(device)) {
    ContextObject = hit;
    // The menu's commands (cut, delete, lock, turn ...) act on the selection: an object
    // right-clicked outside it becomes the selection, so that they act on the object the menu
    // was opened on and not on others selected before. One inside the selection keeps it whole.
    if (!hit->IsSelected()) {
      InvalidateSelection();
      label->DeselectAll();
      SetSelection(nullptr);
      label->SetObjectSelected(hit, true);
      Tool = SelectionTool();
      InvalidateSelection();
      label->ShowSelectionStatus(true);
    }
    // Barcodes, paragraphs and rich texts have menus of their own: the barcode's properties and
    // the text fitting stand beside the object's commands.
    const bool fitsText = hit->Kind == KindParagraph || hit->Kind == KindRichText;
    const unsigned menu = hit->Kind == KindBarcode ? 652 : fitsText ? 656 : 650;
    show(menu, POINT{point.x - kMouseMenuShift, point.y - kMouseMenuShift},
         hit->Kind == KindLine || hit->Kind == KindInverseBox);
    return;
  }
  const int hit = label->HitTestHandles(device);
  show(hit == 20 || hit == 21 ? 655 : 651, point, false);
}

LRESULT kadroView::EvMouseWheel(WPARAM wParam) {
  TLabel* label = Label();
  if (!label) return 0;
  const UINT keys = LOWORD(static_cast<DWORD>(wParam));
  const short delta = static_cast<short>(HIWORD(static_cast<DWORD>(wParam)));
  if (keys & MK_CONTROL) {
    if (delta > 0) label->ZoomIn(true);
    else if (delta < 0) label->ZoomOut(true);
    Invalidate(true);
    return 0;
  }
  const UINT code = delta > 0 ? 0 : 1;
  for (int i = 0; i < kMouseWheelLines; ++i) {
    if (keys & MK_SHIFT) EvHScroll(code, 0);
    else EvVScroll(code, 0);
  }
  return 0;
}
