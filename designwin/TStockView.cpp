/*
 * Shows a sheet of label stock and turns mouse, scroll, focus and command messages into calls on
 * its TLabel, which does the painting, hit testing and layout changes. SetupWindow attaches the
 * label to this window and finds Child, which shows the position, page and modified state; the
 * destructor detaches the label. Hit tests and painting add GetScrollOffset to client coordinates
 * before the label gets them. A drag runs from EvLButtonDown through EvMouseMove to EvLButtonUp,
 * and a DragMarker of 0 means that none is under way.
 */
#include "designwin/TStockView.h"

#include "designwin/TKadroStatusBar.h"
#include "designwin/TRuler.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/TStockDocument.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TScroller.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "services/CommandIds.h"
#include "services/Help.h"
#include "services/TDeskTop.h"
#include "printrun/TPrintRunner.h"

namespace {

constexpr int kStockScrollUnit = 10;
constexpr double kInchesPerCm = 0.3937007874015748;

TResponseEntry StockMouse(UINT msg, void (TStockView::*pmf)(UINT, POINT)) {
  return {TResponseEntry::Message, msg, 0, 0, [pmf](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT {
            // The casts to short keep the sign. With the mouse captured, a point left of or above
            // the window is negative: a low word of 0xFFFB must become -5, not 65531.
            const POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lp))), static_cast<short>(HIWORD(static_cast<DWORD>(lp)))};
            (static_cast<TStockView&>(h).*pmf)(static_cast<UINT>(wp), p);
            return 0;
          }};
}

TResponseEntry StockScroll(UINT msg, void (TStockView::*pmf)(UINT, int)) {
  return {TResponseEntry::Message, msg, 0, 0, [pmf](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT {
            (static_cast<TStockView&>(h).*pmf)(LOWORD(static_cast<DWORD>(wp)), static_cast<short>(HIWORD(static_cast<DWORD>(wp))));
            return 0;
          }};
}

}  // namespace

DEFINE_RESPONSE_TABLE1(TStockView, TWindowView)
  StockMouse(WM_LBUTTONDOWN, &TStockView::EvLButtonDown),
  StockMouse(WM_MOUSEMOVE, &TStockView::EvMouseMove),
  StockMouse(WM_LBUTTONUP, &TStockView::EvLButtonUp),
  StockMouse(WM_LBUTTONDBLCLK, &TStockView::EvLButtonDblClk),
  StockScroll(WM_HSCROLL, &TStockView::EvHScroll),
  StockScroll(WM_VSCROLL, &TStockView::EvVScroll),
  {TResponseEntry::Message, WM_SETFOCUS, 0, 0,
   [](TEventHandler& h, WPARAM, LPARAM) -> LRESULT {
     static_cast<TStockView&>(h).EvSetFocus();
     return 0;
   }},
  {TResponseEntry::Message, WM_ERASEBKGND, 0, 0,
   [](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<TStockView&>(h).EvEraseBkgnd(wp, lp); }},
  EV_COMMAND(Cmd::FitPage, FitPage),
  EV_COMMAND(Cmd::FitLabel, FitLabel),
  EV_COMMAND(Cmd::ZoomIn, CmZoomIn),
  EV_COMMAND(Cmd::ZoomOut, CmZoomOut),
  EV_COMMAND(Cmd::LabelSetup, CmLabelSetup),
END_RESPONSE_TABLE;

TStockView::TStockView(TStockDocument& document, TWindow* parent) : TWindowView(document, parent) {
  TCommonViewData::Clear();
  DocData = &document;
  // The unit and the background start from the desktop settings; SetPositionUnit and SetBackground
  // then change them for this window alone.
  PositionUnit = DeskTop.CurrentUnit;
  Background = DeskTop.BackgroundColor;
  // Scroll bars, and children and siblings clipped (0x6300000 with the scroll bits).
  Attr.Style |= WS_HSCROLL | WS_VSCROLL | 0x06000000u;
  auto* scroller = new TScroller(this, kStockScrollUnit, kStockScrollUnit, 100, 100);
  // Line steps of half a page unit; no automatic scrolling, tracking or automatic origin: the
  // label places its drawing origin itself.
  scroller->XLine = scroller->YLine = 5;
  scroller->AutoMode = false;
  scroller->TrackMode = false;
  scroller->AutoOrg = false;
  SetScroller(scroller);
}

TStockView::~TStockView() {
  // The device context refers to this window, so it is released before the base class destructors
  // run.
  DragDC.reset();
  // The label may point to another window by now, and only a pointer to this one is cleared.
  if (TLabel* label = Label(); label != nullptr && label->Window == this) label->Window = nullptr;
  if (TWindow::GetCapture() == this) TWindow::ReleaseCapture();
}

void TStockView::SetBackground(COLORREF colour) {
  Background = colour;
  if (IsWindow()) Invalidate(true);
}

LRESULT TStockView::EvEraseBkgnd(WPARAM wParam, LPARAM) {
  // The message carries a pointer to a TDC object here, not a raw device context handle.
  auto* dc = reinterpret_cast<TDC*>(wParam);
  if (dc == nullptr) return 0;
  // The stored value is resolved at each erase, so a system colour follows a change of the
  // system's colours without being stored again.
  dc->FillRect(GetClientRect(), TBrush(ResolveStoredColor(Background)));
  return 1;
}

bool TStockView::CanClose() {
  // Refuses to close while the application has a modal dialog open.
  if (const TApplication* app = GetApplication(); app != nullptr && app->ModalDepth() > 0) return false;
  return TWindow::CanClose();
}

TStockDocument& TStockView::Doc() const { return static_cast<TStockDocument&>(GetDocument()); }

void TStockView::SetupWindow() {
  TWindowView::SetupWindow();
  // The cast gives null under any other kind of parent, which is why each use of Child tests it or
  // passes it on as a possible null.
  Child = dynamic_cast<kadroChild*>(GetParent());
  if (TLabel* label = Label()) label->Window = this;
}

// Example: XPos 12 with a unit of 10 is 120, and a drawing origin of 20 leaves an offset of 100,
// so client x 5 is x 105 on the label. Without a scroller or a label the missing part counts as 0.
POINT TStockView::GetScrollOffset() const {
  const TScroller* s = GetScroller();
  const TLabel* label = Label();
  const POINT origin = label ? label->GetDrawOrigin() : POINT{0, 0};
  const long sx = s ? s->XPos * s->XUnit : 0, sy = s ? s->YPos * s->YUnit : 0;
  return POINT{static_cast<LONG>(sx - origin.x), static_cast<LONG>(sy - origin.y)};
}

void TStockView::Paint(TDC& dc, bool erase, const RECT& rect) {
  TWindowView::Paint(dc, erase, rect);
  TLabel* label = Label();
  // While print jobs run the label belongs to them.
  if (label == nullptr || TPrintRunner::PrintRuns != 0) return;
  const POINT o = GetScrollOffset();
  // The label holds several scales, so the screen's is made current before the painter runs. The
  // update rectangle is shifted into label coordinates to match.
  label->CurrentScale = &label->ScreenScale;
  label->Painter.Paint(dc, RECT{rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y});
}

void TStockView::SetPositionUnit(int unit) {
  if (unit == -2) {
    TLabel* label = Label();
    // The label's unit is copied once; a later change of it does not reach PositionUnit by itself.
    PositionUnit = label ? label->GetUnit() : 0;
  } else if (unit == -1) {
    PositionUnit = (PositionUnit + 1) % 4;
  } else {
    PositionUnit = unit;
  }
  ShowPosition();
}

void TStockView::ConvertPosition(int unit, POINT logical, int dpiX, int dpiY, double& x, double& y) {
  // Logical units become centimetres first, and the cases convert from there. 2540 gives 2.54 cm,
  // which is 1 inch, 300 dots at 300 dpi or 25.4 mm. An unknown unit stays in centimetres.
  x = logical.x * 0.001;
  y = logical.y * 0.001;
  switch (unit) {
    case 1:
      x *= kInchesPerCm;
      y *= kInchesPerCm;
      break;
    case 2:
      x *= kInchesPerCm * dpiX;
      y *= kInchesPerCm * dpiY;
      break;
    case 3:
      x *= 10;
      y *= 10;
      break;
    default:
      break;
  }
}

void TStockView::ShowPosition() {
  TLabel* label = Label();
  if (label == nullptr) return;
  // MousePos already includes the scroll offset. The screen scale turns it into logical units,
  // while the printer's resolution is only used for a display in dots.
  const POINT logical = ToLogicalPoint(label->ScreenScale, MousePos.x, MousePos.y);
  lastPosition_.unit = PositionUnit;
  ConvertPosition(PositionUnit, logical, label->PrinterScale.dpiX, label->PrinterScale.dpiY, lastPosition_.x,
                  lastPosition_.y);
  if (Child != nullptr) Child->ShowDimensions(lastPosition_.x, lastPosition_.y, PositionUnit, -1.0, -1.0, 0);
}

void TStockView::EvLButtonDown(UINT, POINT point) {
  TLabel* label = Label();
  if (label == nullptr) return;
  const POINT o = GetScrollOffset();
  // A result of 0 means that no marker was hit, and the click is then ignored.
  DragMarker = label->HitTestHandles(POINT{point.x + o.x, point.y + o.y});
  if (DragMarker == 0) return;
  if (!DragDC) DragDC = std::make_unique<TClientDC>(*this);
  // R2_NOT inverts the pixels, so drawing the same marker a second time removes it. The previous
  // mode is kept for EvLButtonUp to restore.
  SavedRop = DragDC->SetROP2(R2_NOT);
  DragDC->SelectStockObject(NULL_BRUSH);
  DragStart = point;
  label->BeginLayoutDrag(DragMarker);
  label->QueryPaperExtents();
  Invalidate(true);
  // Forces the pending repaint to happen now. If it came after the marker was drawn, it would wipe
  // the marker, and the next inverting draw would leave a mark instead of removing one.
  UpdateWindow();
  label->DrawLayoutMarker(*DragDC, DragMarker);
  // Capture brings the moves and the button release here even when the mouse leaves the window;
  // EvLButtonUp needs the release to end the drag.
  SetCapture();
}

void TStockView::EvMouseMove(UINT, POINT point) {
  TLabel* label = Label();
  if (label == nullptr) return;
  if (DragMarker != 0 && DragDC) {
    // Erases the marker at its old place, moves it, then draws it at the new one. The first draw
    // must come before the move, while the label still has the old position.
    label->DrawLayoutMarker(*DragDC, DragMarker);
    // The distance is measured from DragStart, not from the previous mouse position.
    label->DragLayoutMarker(DragMarker, POINT{point.x - DragStart.x, point.y - DragStart.y});
    label->DrawLayoutMarker(*DragDC, DragMarker);
  }
  const POINT o = GetScrollOffset();
  MousePos = POINT{point.x + o.x, point.y + o.y};
  ShowPosition();
}

void TStockView::EvLButtonUp(UINT, POINT point) {
  TLabel* label = Label();
  if (label == nullptr || DragMarker == 0) return;
  if (DragDC) {
    // Removes the last inverted marker before the layout takes its final values.
    label->DrawLayoutMarker(*DragDC, DragMarker);
    label->DragLayoutMarker(DragMarker, POINT{point.x - DragStart.x, point.y - DragStart.y});
    label->ApplyPaperSize();
    // The brush and drawing mode chosen in EvLButtonDown are put back before the context is
    // released.
    DragDC->RestoreBrush();
    DragDC->SetROP2(SavedRop);
    DragDC.reset();
  }
  if (point.x == DragStart.x && point.y == DragStart.y) {
    // A click on a marker only switches whether the markers of gaps of zero are offered.
    label->ShowGapMarkers = !label->ShowGapMarkers;
  } else {
    label->UpdateViewExtent(0);
    // Only a real move marks the document as modified; a release at the starting point does not
    // get here.
    Doc().SetDirty(true);
    kadroChild::ShowModifiedMark(Child, true);
  }
  Invalidate(true);
  DragMarker = 0;
  TWindow::ReleaseCapture();
}

void TStockView::DocumentModifiedChanged() { kadroChild::ShowModifiedMark(Child, Doc().IsDirty()); }

void TStockView::DocumentCommitted() { kadroChild::ShowModifiedMark(Child, false); }

void TStockView::EvLButtonDblClk(UINT, POINT point) {
  TLabel* label = Label();
  if (label == nullptr) return;
  const POINT o = GetScrollOffset();
  label->EditObjectProperties(POINT{point.x + o.x, point.y + o.y}, false, false);
  // Editing may have been cancelled, so the mark follows the document's state and is not simply
  // set.
  kadroChild::ShowModifiedMark(Child, Doc().IsDirty());
}

void TStockView::AfterScroll(UINT code, bool horizontal) {
  // Runs after the scroller has moved, so the centre stored is that of the new position.
  if (TLabel* label = Label()) label->StoreViewCenter();
  if (Child != nullptr && GetScroller() != nullptr) {
    // Only the ruler along the scrolled axis follows, and its other axis is held at 0.
    TRuler* ruler = horizontal ? Child->HorizontalRuler : Child->VerticalRuler;
    if (ruler != nullptr && ruler->GetScroller() != nullptr) {
      if (horizontal)
        ruler->GetScroller()->ScrollTo(GetScroller()->XPos, 0);
      else
        ruler->GetScroller()->ScrollTo(0, GetScroller()->YPos);
    }
  }
  const RECT c = GetClientRect();
  // A line step repaints just a strip at the left: a client height of 600 gives 600 / 20 * 12 + 10
  // = 370 points of width. The division comes first and drops the remainder. Other scroll codes
  // repaint the whole window.
  if (code == SB_LINEUP || code == SB_LINEDOWN)
    InvalidateRect(RECT{c.left, c.top, c.left + (c.bottom / 20) * 12 + kStockScrollUnit, c.bottom}, true);
  else
    Invalidate(true);
}

void TStockView::EvHScroll(UINT code, int pos) {
  // The scroller must move before AfterScroll, which copies its position to the ruler.
  if (GetScroller()) GetScroller()->HScroll(code, pos);
  AfterScroll(code, true);
}

void TStockView::EvVScroll(UINT code, int pos) {
  if (GetScroller()) GetScroller()->VScroll(code, pos);
  AfterScroll(code, false);
}

void TStockView::EvSetFocus() {
  // The status bar shows the texts of the window that has the focus.
  if (TKadroStatusBar::Instance != nullptr && Child != nullptr) TKadroStatusBar::Instance->SetActiveView(Child);
  TLabel* label = Label();
  if (label == nullptr) return;
  // The label's texts are fetched even without a Child; only showing them depends on it.
  const std::string page = label->ShowPageStatus();
  const std::string printer = label->ShowPrinterName();
  if (Child != nullptr) {
    Child->ShowPageText(page);
    Child->ShowPrinterText(printer);
  }
}

void TStockView::FitPage() {
  if (TLabel* label = Label()) {
    // The zoom mode is set before the extent is recalculated with the same number, 2 here and 1 in
    // FitLabel.
    label->SetZoomMode(2);
    label->UpdateViewExtent(2);
  }
}

void TStockView::FitLabel() {
  if (TLabel* label = Label()) {
    label->SetZoomMode(1);
    label->UpdateViewExtent(1);
  }
}

// True means that help was shown for the command, and the caller must then return without carrying
// it out.
bool TStockView::HelpInstead(unsigned commandId) { return ShowContextHelpInstead(GetHandle(), commandId); }

void TStockView::CmZoomIn() {
  if (HelpInstead(Cmd::ZoomIn)) return;
  if (TLabel* label = Label()) label->ZoomIn(false);
}

void TStockView::CmZoomOut() {
  if (HelpInstead(Cmd::ZoomOut)) return;
  if (TLabel* label = Label()) label->ZoomOut(false);
}

void TStockView::CmLabelSetup() {
  if (HelpInstead(Cmd::LabelSetup)) return;
  // The wizard works on the label directly; this handler does not touch the modified mark itself.
  if (TLabel* label = Label()) label->RunLabelSetupWizard();
}
