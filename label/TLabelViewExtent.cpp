// How large the design view's canvas is, where the page and the label lie on it, which point of
// it stays in the middle of the window, and the zooms that fit the label, the page or all objects
// into the window.
#include <algorithm>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TObject.h"
#include "platform/framework/TScroller.h"
#include "platform/framework/TWindow.h"
#include "services/TDeskTop.h"

namespace {

constexpr int kViewMinZoom = 3;
constexpr int kViewMaxZoom = 3000;
constexpr long kFitZoomCap = 32767;
// Pages of the canvas on each side of the physical page.
constexpr long kCanvasPagesBefore = 15;
constexpr long kCanvasPages = 31;
// The page view and a stock label show a 20 mm margin around the page in the fitted zoom.
constexpr long kFitMargin = 4000;

long FitFactor(long area, long extent) {
  long divisor = extent + 15;
  if (divisor == 0) divisor = 1;
  return std::min(area * 100 / divisor, kFitZoomCap);
}

}  // namespace

SIZE TLabel::ViewClientSize() const {
  if (Window != nullptr) {
    const RECT r = Window->GetClientRect();
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  return ClientSize;
}

TLabel::TViewScroll TLabel::ViewScroll() const {
  if (Window != nullptr && Window->GetScroller() != nullptr) {
    const TScroller& s = *Window->GetScroller();
    return TViewScroll{std::max(s.XUnit, 1), std::max(s.YUnit, 1), s.XRange, s.YRange, s.XPos, s.YPos};
  }
  return OwnScroll;
}

void TLabel::StoreViewScroll(const TViewScroll& scroll) {
  OwnScroll = scroll;
  if (Window != nullptr && Window->GetScroller() != nullptr) {
    TScroller& s = *Window->GetScroller();
    // Stored directly: the whole window is repainted afterwards, nothing is scrolled. The range
    // comes last, so that the scroll bars show the new position with it.
    s.XPos = scroll.XPos;
    s.YPos = scroll.YPos;
    s.SetRange(scroll.XRange, scroll.YRange);
  }
  ScrollPosition = POINT{static_cast<LONG>(scroll.XPos * scroll.XUnit), static_cast<LONG>(scroll.YPos * scroll.YUnit)};
}

RECT TLabel::GetAllObjectsBounds() const {
  RECT bounds{};
  bool any = false;
  for (const TObject* o : Objects) {
    bounds = any ? RECT{std::min(bounds.left, o->Rect.left), std::min(bounds.top, o->Rect.top),
                        std::max(bounds.right, o->Rect.right), std::max(bounds.bottom, o->Rect.bottom)}
                 : o->Rect;
    any = true;
  }
  return bounds;
}

long TLabel::SheetCoveredLeft() const { return (IsStock || PageView) ? std::max(CoveredViewLeft, 0) : 0; }

void TLabel::SetZoomMode(int mode) {
  ZoomMode = mode;
  if (mode == 0) return;
  const TViewScroll scroll = ViewScroll();
  const SIZE client = ViewClientSize();
  const long areaXWhole = client.cx - scroll.XUnit;
  const long areaY = client.cy - scroll.YUnit;
  long ex = 0, ey = 0;
  if (mode == 3) {
    const RECT b = GetAllObjectsBounds();
    ex = b.right - b.left;
    ey = b.bottom - b.top;
  } else if (mode == 2) {
    ex = Settings.PhysPageSizeX;
    ey = Settings.PhysPageSizeY;
  } else {
    // Any other mode fits the label, the fit the view offers by default.
    ex = Settings.LabelSizeX;
    ey = Settings.LabelSizeY;
  }
  if (mode != 3 && (IsStock || PageView)) {
    ex += kFitMargin;
    ey += kFitMargin;
  }
  const long areaX = std::max(areaXWhole - SheetCoveredLeft(), 1L);
  ScreenScale.zoom = 100;
  const SIZE d = ToDeviceSize(ScreenScale, static_cast<int32_t>(ex), static_cast<int32_t>(ey));
  const long zx = FitFactor(areaX, d.cx);
  const long zy = FitFactor(areaY, d.cy);
  Zoom = static_cast<int>(std::clamp(std::min(zx, zy), static_cast<long>(kViewMinZoom), static_cast<long>(kViewMaxZoom)));
  ScreenScale.zoom = Zoom;
}

void TLabel::UpdateViewExtent(int centreMode) {
  const SIZE client = ViewClientSize();
  TViewScroll scroll = ViewScroll();
  const long cw = client.cx, ch = client.cy;
  auto page = [&] {
    return ToDeviceSize(ScreenScale, static_cast<int32_t>(Settings.PhysPageSizeX),
                        static_cast<int32_t>(Settings.PhysPageSizeY));
  };
  ScreenScale.zoom = Zoom;
  SIZE p = page();
  // The canvas must exceed the window by a scroll unit's worth of units on both axes. A page
  // without an area never grows, so the raise stops at the largest zoom.
  auto tooSmall = [&] {
    const long ex = kCanvasPages * p.cx, ey = kCanvasPages * p.cy;
    return ex < cw || ey < ch || (ex - cw) / scroll.XUnit < scroll.XUnit || (ey - ch) / scroll.YUnit < scroll.YUnit;
  };
  while (tooSmall() && Zoom < kViewMaxZoom) {
    ++Zoom;
    ScreenScale.zoom = Zoom;
    p = page();
  }
  const SIZE offset = ToDeviceSize(ScreenScale, static_cast<int32_t>(Settings.LabelOffsetX),
                                   static_cast<int32_t>(Settings.LabelOffsetY));
  DrawOrigin = POINT{static_cast<LONG>(kCanvasPagesBefore * p.cx + offset.cx),
                     static_cast<LONG>(kCanvasPagesBefore * p.cy + offset.cy)};

  const long pageX = kCanvasPagesBefore * Settings.PhysPageSizeX;
  const long pageY = kCanvasPagesBefore * Settings.PhysPageSizeY;
  if (centreMode == 1) {
    ViewCentre = POINT{static_cast<LONG>(pageX + Settings.LabelOffsetX + Settings.LabelSizeX / 2),
                       static_cast<LONG>(pageY + Settings.LabelOffsetY + Settings.LabelSizeY / 2)};
  } else if (centreMode == 2) {
    ViewCentre = POINT{static_cast<LONG>(pageX + Settings.PhysPageSizeX / 2),
                       static_cast<LONG>(pageY + Settings.PhysPageSizeY / 2)};
  } else if (centreMode == 3) {
    const RECT b = GetAllObjectsBounds();
    ViewCentre = POINT{static_cast<LONG>(pageX + Settings.LabelOffsetX + b.left + (b.right - b.left) / 2),
                       static_cast<LONG>(pageY + Settings.LabelOffsetY + b.top + (b.bottom - b.top) / 2)};
  }
  // A fitted sheet sits in the middle of the part of the window the panel leaves free.
  if ((centreMode == 1 || centreMode == 2) && SheetCoveredLeft() > 0)
    ViewCentre.x -= ToLogical(ScreenScale, static_cast<int32_t>(SheetCoveredLeft() / 2), true);

  const long ex = kCanvasPages * p.cx, ey = kCanvasPages * p.cy;
  scroll.XRange = std::max((ex - cw) / scroll.XUnit, 0L);
  scroll.YRange = std::max((ey - ch) / scroll.YUnit, 0L);
  const POINT c = ToDevicePoint(ScreenScale, ViewCentre.x, ViewCentre.y);
  const long x = std::max(c.x - (cw - scroll.XUnit) / 2, 0L);
  const long y = std::max(c.y - (ch - scroll.YUnit) / 2, 0L);
  scroll.XPos = x / scroll.XUnit;
  scroll.YPos = y / scroll.YUnit;
  StoreViewScroll(scroll);

  // The design view's rulers follow the scroll state and the label's corner, then the view
  // repaints.
  if (Window != nullptr) {
    if (const auto& changed = LabelEditorHooks().ViewExtentChanged) changed(*this);
    Window->Invalidate(true);
  }
  for (TObject* o : Objects)
    if (o->Kind == KindBarcode) o->NeedsLayout = true;
}

void TLabel::StoreViewCenter() {
  const SIZE client = ViewClientSize();
  const TViewScroll s = ViewScroll();
  ViewCentre = ToLogicalPoint(ScreenScale, static_cast<int32_t>(client.cx / 2 + s.XPos * s.XUnit),
                              static_cast<int32_t>(client.cy / 2 + s.YPos * s.YUnit));
}

POINT TLabel::GetPageRelativeViewCentre() const {
  return POINT{static_cast<LONG>(ViewCentre.x - kCanvasPagesBefore * Settings.PhysPageSizeX),
               static_cast<LONG>(ViewCentre.y - kCanvasPagesBefore * Settings.PhysPageSizeY)};
}

void TLabel::ApplyPageChange(SIZE oldLabelSize, SIZE oldPageSize, SIZE oldPhysPageSize) {
  const TLabelSettings& s = Settings;
  if (s.LabelSizeX == oldLabelSize.cx && s.LabelSizeY == oldLabelSize.cy && s.PageSizeX == oldPageSize.cx &&
      s.PageSizeY == oldPageSize.cy && s.PhysPageSizeX == oldPhysPageSize.cx &&
      s.PhysPageSizeY == oldPhysPageSize.cy) {
    UpdateViewExtent(0);
    return;
  }
  int mode = DeskTop.DefaultZoom;
  if (mode < 0 || mode > 3) mode = 1;
  SetZoomMode(mode);
  UpdateViewExtent(mode);
}
