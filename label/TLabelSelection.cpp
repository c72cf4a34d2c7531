// The selection of a label and the mouse and keyboard edits of the design view on it: selecting
// by band, by click and by kind, the hit test on selection handles, moving and sizing by
// dragging with snapping, the flicker-free repaint of the dragged area and the end of a drag
// with its undo step.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TGroup.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "richobjects/TParagraph.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/barcode/TLabelBarServer.h"
#include "platform/utility/TMyUIHandle.h"
#include "richobjects/TBarcode.h"
#include "services/TDeskTop.h"

namespace {

// The handle frame the label hit-tests: frame, handles on it, grips; handles 5 pixels.
constexpr unsigned kSelectHandleStyle = 0x89;
constexpr int kSelectHandleSize = 5;
// Room for the drawn handles around a selection, in pixels.
constexpr int kSelectHandleMargin = 11;
// A band smaller than this on both axes is a click: it selects what it touches.
constexpr int kSelectClickBand = 10;

RECT SelectUnion(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT SelectIntersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) return RECT{};
  return r;
}

bool SelectOverlaps(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool SelectInside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// In 64 bits and held to the range of a coordinate: positions from a damaged file may lie near
// the ends of it, where a plain difference would overflow.
LONG SelectShifted(LONG value, LONG by) {
  const int64_t shifted = static_cast<int64_t>(value) - by;
  return static_cast<LONG>(std::clamp<int64_t>(shifted, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

bool SelectDraggable(const TObject* o) { return !o->bLocked && !o->MarkerLine; }

// A sized barcode asks the engine for module width and bar height that fit its new rectangle.
void SelectFitBarcode(TLabel& label, TObject* o) {
  if (o->Kind != KindBarcode || !o->NeedsLayout || !label.BarServer) return;
  label.BarServer->ResizeBarcode(label.PrinterScale, static_cast<TBarcode*>(o)->Description, SIZE{o->Width(), o->Height()});
}

}  // namespace

// --- selection ----------------------------------------------------------------------------------

RECT TLabel::ToViewRect(const RECT& logical) const {
  const RECT r = ToDeviceRect(ScreenScale, logical);
  const POINT origin = GetOrigin();
  return RECT{SelectShifted(r.left, origin.x), SelectShifted(r.top, origin.y), SelectShifted(r.right, origin.x),
              SelectShifted(r.bottom, origin.y)};
}

bool TLabel::OnCurrentPage(const TObject* o, bool always) const {
  if (o->PageNumber != Settings.CurrentPlane) return false;
  // A colour mark counts only on a label in two colours: a printer of one colour prints it.
  if (!Settings.TwoSided) return true;
  return !(always || TwoPassColour()) || ShowsColourPass(o->Side);
}

void TLabel::SetObjectSelected(TObject* object, bool selected) {
  if (object == nullptr || object->IsSelected() == selected) return;
  object->Select(selected);
  if (selected) Selection.Add(object);
  else Selection.Detach(object);
}

RECT TLabel::GetSelectionBounds(bool withoutLocked) const {
  RECT bounds{};
  bool any = false;
  auto take = [&](const RECT& r) {
    bounds = any ? SelectUnion(bounds, r) : r;
    any = true;
  };
  if (IsEditingInPlace())
    for (const TObject* o : Objects)
      if (o->ViewState == ViewEditing) {
        take(o->Rect);
        break;
      }
  for (const TObject* o : Selection) {
    if (withoutLocked && !SelectDraggable(o)) continue;
    take(o->Rect);
  }
  return bounds;
}

RECT TLabel::GetSelectionRect(bool withHandles) const {
  const RECT r = ToDeviceRect(ScreenScale, GetSelectionBounds(false));
  return withHandles ? r.Grown(kSelectHandleMargin) : r;
}

int TLabel::SelectInRect(const RECT& band, bool additive, bool touching) {
  if (!additive) AlignReference = RECT{};
  else if (AlignReference.IsEmpty()) AlignReference = GetSelectionBounds(false);
  const RECT logical = ToLogicalRect(ScreenScale, band);
  const long area = static_cast<long>(logical.Width()) * logical.Height();
  if (band.Width() < kSelectClickBand && band.Height() < kSelectClickBand) touching = true;
  int count = 0;
  bool changed = false;
  const std::vector<TObject*> walk(Objects.begin(), Objects.end());
  for (TObject* o : walk) {
    if (!OnCurrentPage(o, true)) continue;
    const bool hit = touching ? SelectOverlaps(o->Rect, logical) : SelectInside(o->Rect, logical);
    if (hit && !o->IsGrouped()) {
      if (!o->IsSelected()) SetObjectSelected(o, true);
      else if (additive) SetObjectSelected(o, false);
      changed = true;
    }
    if (o->IsSelected()) ++count;
    // A click selects or toggles only the smallest object under it.
    if (area == 0 && changed) break;
  }
  if (additive && !AlignReference.IsEmpty()) AlignReference = SelectIntersect(AlignReference, GetSelectionBounds(false));
  return count;
}

int TLabel::SelectAllOfKind(int kind) {
  int count = 0;
  for (TObject* o : Objects) {
    if (!OnCurrentPage(o, true)) continue;
    if (!o->IsGrouped() && !o->IsSelected() && (kind == KindPlain || o->Kind == static_cast<uint32_t>(kind)))
      SetObjectSelected(o, true);
    if (o->IsSelected()) ++count;
  }
  AlignReference = GetSelectionBounds(false);
  return count;
}

// --- handles --------------------------------------------------------------------------------------

int TLabel::HandleAt(const TObject* object, POINT devicePoint) const {
  const TMyUIHandle frame(ToDeviceRect(ScreenScale, object->Rect), kSelectHandleStyle, kSelectHandleSize, 0xFF, -1);
  return frame.HitTest(devicePoint);
}

void TLabel::SetAnchorPointAt(POINT devicePoint) {
  for (TObject* o : Selection) {
    if (!SelectDraggable(o)) continue;
    const int h = HandleAt(o, devicePoint);
    if (h == 4 || h == -1) continue;
    o->AnchorPoint = o->RotateHandleIndex(h);
    if (o->Kind == KindText) {
      static constexpr int kColumnAlignment[3] = {1, 2, 3};
      const int a = o->AnchorPoint;
      static_cast<TText*>(o)->Justification = a >= 0 && a <= 8 ? kColumnAlignment[a % 3] : 0;
    }
    InvalidateArea(o->Rect);
    return;
  }
}

// --- dragging -------------------------------------------------------------------------------------

namespace {

// The picture a dragged object shows until it is dropped.
void SelectRenderDragBitmap(TLabel& label, TObject* o) {
  TScreenDC screen;
  o->RenderToBitmap(screen, ToDeviceRect(label.ScreenScale, o->Rect), false, false, o->Color);
}

}  // namespace

void TLabel::BeginResizeSelection(POINT p) {
  if ((p.x == -1 && p.y == -1) || (p.x == -2 && p.y == -2)) {
    // Keyboard sizing: every selected object grows in width (-1) or height (-2).
    ChangeBounds = GetSelectionBounds(false);
    SaveUndo(UndoSelection);
    UndoSnapshotObjects(UndoChanged, Selection);
    for (TObject* o : Selection) {
      if (!SelectDraggable(o)) continue;
      SelectRenderDragBitmap(*this, o);
      o->ViewState = ViewResizing;
      o->DragHandle = p.x == -1 ? 5 : 7;
      o->SaveTrackRects();
    }
    return;
  }
  TObject* hit = nullptr;
  int handle = -1;
  for (TObject* o : Selection) {
    if (!SelectDraggable(o) || o->IsGrouped()) continue;
    const int h = HandleAt(o, p);
    if (h != 4 && h != -1) {
      hit = o;
      handle = h;
      break;
    }
  }
  SaveUndo(UndoSelection);
  DeselectAll();
  if (hit == nullptr) return;
  // One sizing changes the object (and a group's members): a change step.
  TObjects changed(false);
  changed.Add(hit);
  if (hit->Kind == KindGroup)
    for (TObject* m : static_cast<TGroup*>(hit)->Members) changed.Add(m);
  UndoSnapshotObjects(UndoChanged, changed);
  hit->SaveTrackRects();
  Selection.Add(hit);
  SelectRenderDragBitmap(*this, hit);
  hit->ViewState = ViewResizing;
  hit->DragHandle = handle;
  if (hit->Kind == KindGroup)
    for (TObject* m : static_cast<TGroup*>(hit)->Members) {
      m->SaveTrackRects();
      m->ViewState = ViewResizing;
      // Members scale from the group's top-left corner.
      if (handle == 1 || handle == 7) m->DragHandle = 7;
      else if (handle == 3 || handle == 5) m->DragHandle = 5;
      else if (handle != 4) m->DragHandle = 8;
    }
}

void TLabel::BeginMoveSelection() {
  ChangeBounds = GetSelectionBounds(false);
  UndoHistory.BeginTentative();
  SaveUndo(UndoSelection);
  UndoSnapshotObjects(UndoChanged, Selection);
  for (TObject* o : Selection) {
    if (!SelectDraggable(o)) continue;
    SelectRenderDragBitmap(*this, o);
    o->ViewState = ViewMoving;
    o->SaveTrackRects();
  }
}

bool TLabel::CanMoveSelectionTo(POINT deviceOffset) {
  (void)ToLogicalSize(ScreenScale, deviceOffset.x, deviceOffset.y);
  for (TObject* o : Selection)
    if (!o->IsEditable()) return false;
  return true;
}

void TLabel::DragSelectedObjects(TDC& dc, POINT deviceOffset, bool yFixed, bool xFixed) {
  const SIZE d = ToLogicalSize(ScreenScale, deviceOffset.x, deviceOffset.y);
  RECT moved{ChangeBounds.left + d.cx, ChangeBounds.top + d.cy, ChangeBounds.right + d.cx, ChangeBounds.bottom + d.cy};
  const int snapped = SnapRectToGuideLines(moved);
  POINT p{moved.left, moved.top};
  if (snapped != 3 && CurrentSnapPreferences().SnapToGrid)
    SnapToGrid(p, yFixed || (snapped & 1) != 0, xFixed || (snapped & 2) != 0);
  const POINT offset{p.x - ChangeBounds.left, p.y - ChangeBounds.top};
  // Each object repaints where it was and where it is: a selection spread over the label must
  // not repaint the whole label on every step.
  std::vector<RECT> areas;
  areas.reserve(Selection.Size());
  for (TObject* o : Selection) {
    const RECT before = ToDeviceRect(ScreenScale, o->Rect).Grown(kSelectHandleMargin);
    if (SelectDraggable(o)) o->MoveBy(offset);
    areas.push_back(SelectUnion(before, ToDeviceRect(ScreenScale, o->Rect).Grown(kSelectHandleMargin)));
  }
  RepaintDragAreas(dc, std::move(areas));
}

void TLabel::RepaintDragAreas(TDC& dc, std::vector<RECT> areas) {
  // Overlapping areas become one, so that nothing is painted twice; when there are many, one
  // area round them all is cheaper than many small ones.
  constexpr size_t kMostAreas = 128;
  if (areas.empty()) return;
  if (areas.size() > kMostAreas) {
    RECT all = areas.front();
    for (const RECT& r : areas) all = SelectUnion(all, r);
    areas.assign(1, all);
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < areas.size() && !merged; ++i)
      for (size_t j = i + 1; j < areas.size(); ++j) {
        if (SelectIntersect(areas[i], areas[j]).IsEmpty()) continue;
        areas[i] = SelectUnion(areas[i], areas[j]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
  }
  for (const RECT& r : areas) RepaintDragArea(dc, r);
}

void TLabel::ResizeSelectedObjects(TDC& dc, POINT& deviceOffset) {
  const SIZE size = ToLogicalSize(ScreenScale, deviceOffset.x, deviceOffset.y);
  const POINT d{size.cx, size.cy};
  const std::vector<TObject*> sized(Selection.begin(), Selection.end());
  const RECT before = GetSelectionRect(true);
  for (TObject* o : sized) {
    if (!SelectDraggable(o)) continue;
    // Out and back in, so that the object takes its sorted place by its new area and keeps its
    // z-order place. Each object is sized by the whole offset: one that constrains it for
    // itself must not shrink the step of the others.
    std::unique_ptr<TObject> owned = RemoveObject(o, false);
    POINT each = d;
    o->AdjustDrag(each);
    AddObject(std::move(owned), false);
  }
  const SIZE back = ToDeviceSize(ScreenScale, d.x, d.y);
  deviceOffset = POINT{back.cx, back.cy};
  RepaintDragArea(dc, SelectUnion(before, GetSelectionRect(true)));
}

void TLabel::FinishObjectDrag(TDC& dc) {
  const RECT before = GetSelectionRect(true);
  std::vector<TObject*> groups;
  const std::vector<TObject*> dragged(Selection.begin(), Selection.end());
  for (TObject* o : dragged) {
    if (!SelectDraggable(o)) continue;
    SelectFitBarcode(*this, o);
    o->FreePrintBitmap();
    o->SetupUnits();
    o->ViewState = ViewSelected;
    if (o->Kind == KindGroup) {
      for (TObject* m : static_cast<TGroup*>(o)->Members) {
        SelectFitBarcode(*this, m);
        m->SetupUnits();
        m->ViewState = ViewNormal;
        Selection.Detach(m);
        if (m->NeedsLayout) m->RecalcLayout();
      }
      groups.push_back(o);
    }
    if (o->NeedsLayout) o->RecalcLayout();
  }
  if (SizingNewObject) {
    SizingNewObject = false;
    // A new paragraph or rich text of its own words is recorded by the view once it was given
    // them: one left empty goes again without an undo step.
    const TObject* last = Selection.Empty() ? nullptr : Selection[Selection.Size() - 1];
    const bool editorWaits = last != nullptr && (last->Kind == KindRichText ||
                                                 (last->Kind == KindParagraph && LabelEditorHooks().NewParagraphEditor));
    const bool waitsForWords = editorWaits && last->Variable == nullptr;
    if (last != nullptr && !waitsForWords) UndoSnapshotObjects(UndoInserted, Selection);
  }
  for (TObject* g : groups) g->Select(true);
  UpdateObjects();
  RepaintDragArea(dc, SelectUnion(before, GetSelectionRect(true)));
  // A paragraph the paragraph tool has just made, its size now dragged out, is typed into at once.
  for (TObject* o : dragged) {
    auto* paragraph = dynamic_cast<TParagraph*>(o);
    if (paragraph == nullptr || paragraph->EditAfterCreate == 0) continue;
    paragraph->EditAfterCreate = 0;
    if (const TLabelEditorHooks& hooks = LabelEditorHooks(); hooks.NewParagraphEditor && Selection.Contains(paragraph))
      hooks.NewParagraphEditor(*this, *paragraph);
  }
}

void TLabel::ApplyTextBarChange() {
  ChangeBounds = GetSelectionBounds(false);
  SaveUndo(UndoSelection);
  UndoSnapshotObjects(4, Selection);
  for (TObject* o : Selection) {
    if (o->bLocked) continue;
    o->ViewState = ViewMoving;
    o->SaveTrackRects();
  }
}

void TLabel::PaintSelection(TDC* dc, const std::function<void(TObject&)>& take) {
  const RECT before = GetSelectionRect(true);
  std::vector<TObject*> changing;
  for (TObject* o : Selection)
    if (o->ViewState == ViewMoving && !o->bLocked) changing.push_back(o);
  for (TObject* o : changing) {
    take(*o);
    o->ViewState = ViewSelected;
  }
  if (dc != nullptr && !changing.empty()) RepaintDragArea(*dc, SelectUnion(before, GetSelectionRect(true)));
}

void TLabel::RepaintDragArea(TDC& dc, const RECT& deviceRect) {
  // The visible part of the view, in device units from the label's origin.
  const POINT origin = GetOrigin();
  const SIZE client = ClientSize.cx > 0 && ClientSize.cy > 0 ? ClientSize : SIZE{dc.Caps().width, dc.Caps().height};
  const RECT visible{origin.x, origin.y, origin.x + client.cx, origin.y + client.cy};
  const RECT r = SelectIntersect(deviceRect, visible);
  if (r.IsEmpty()) return;
  const POINT savedDraw = DrawOrigin;
  const POINT savedScroll = ScrollPosition;
  const TXY savedPreview = PreviewScale;
  // The rectangle's corner lands at (0, 0) of the bitmap.
  DrawOrigin = POINT{-r.left, -r.top};
  ScrollPosition = POINT{0, 0};
  {
    TMemoryDC memory(dc);
    TBitmap bitmap(dc, r.Width(), r.Height());
    memory.SelectObject(bitmap);
    memory.SelectStockObject(NULL_PEN);
    memory.SelectObject(TBrush(DeskTop.BackgroundColor));
    memory.Rectangle(0, 0, r.Width() + 1, r.Height() + 1);
    PreviewScale = ScreenScale;
    CurrentScale = &PreviewScale;
    Painter.Paint(memory, r);
    Painter.PaintDraggedObjects(memory, ToLogicalRect(PreviewScale, r));
    CurrentScale = &ScreenScale;
    DrawOrigin = savedDraw;
    ScrollPosition = savedScroll;
    PreviewScale = savedPreview;
    dc.BitBlt(r.left - origin.x, r.top - origin.y, r.Width(), r.Height(), memory, 0, 0, SRCCOPY);
    memory.RestoreObjects();
    memory.RestoreBitmap();
  }
}

void TLabel::InvalidateArea(const RECT& logical) {
  if (View == nullptr) return;
  InvalidAreas.push_back(ToViewRect(logical).Grown(kSelectHandleMargin));
}
