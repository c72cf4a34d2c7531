#include "platform/framework/TScroller.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/gdi/TDC.h"

#include <algorithm>

TScroller::TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange)
    : XRange(std::max(0L, xRange)), YRange(std::max(0L, yRange)), XUnit(std::max(1, xUnit)), YUnit(std::max(1, yUnit)),
      window_(window) {
  SetPageSize();
}

void TScroller::SetWindow(TWindow* window) {
  window_ = window;
  SetPageSize();
}

void TScroller::SetUnits(int xUnit, int yUnit) {
  XUnit = std::max(1, xUnit);
  YUnit = std::max(1, yUnit);
  SetPageSize();
}

void TScroller::SetRange(long xRange, long yRange) {
  XRange = std::max(0L, xRange);
  YRange = std::max(0L, yRange);
  ScrollTo(XPos, YPos);
  if (window_ && window_->IsWindow()) GetWindowBackend().WindowChanged(*window_, TWindowChange::Scroll);
}

void TScroller::SetPageSize() {
  if (!window_) return;
  const RECT client = window_->GetClientRect();
  XPage = std::max(1L, static_cast<long>(client.Width() / XUnit));
  YPage = std::max(1L, static_cast<long>(client.Height() / YUnit));
  ScrollTo(XPos, YPos);
}

bool TScroller::ScrollTo(long x, long y) {
  // The last position shows the end of the range at the page's end.
  const long nx = std::clamp(x, 0L, std::max(0L, XRange - XPage));
  const long ny = std::clamp(y, 0L, std::max(0L, YRange - YPage));
  if (nx == XPos && ny == YPos) return false;
  XPos = nx;
  YPos = ny;
  if (window_ && window_->IsWindow()) {
    window_->Invalidate();
    GetWindowBackend().WindowChanged(*window_, TWindowChange::Scroll);
  }
  return true;
}

long TScroller::Step(UINT request, int thumbPos, long pos, long line, long page, long range) const {
  switch (request) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumbPos;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range;
    default: return pos;
  }
}

void TScroller::HScroll(UINT request, int thumbPos) { ScrollTo(Step(request, thumbPos, XPos, XLine, XPage, XRange), YPos); }

void TScroller::VScroll(UINT request, int thumbPos) { ScrollTo(XPos, Step(request, thumbPos, YPos, YLine, YPage, YRange)); }

void TScroller::BeginView(TDC& dc) const { dc.SetWindowOrg(static_cast<int>(XPos * XUnit), static_cast<int>(YPos * YUnit)); }
