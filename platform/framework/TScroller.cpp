/*
 * Turns scroll-bar requests, resizes and drags beyond the window's edge into a position counted in
 * units, and shifts painting by it. Position changes made here go through ScrollTo, which clamps
 * them, and which repaints and tells the backend only when the position really moved. The page
 * comes from the window's client area, so SetPageSize has to run again whenever the window, its
 * size or the units change.
 */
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
  // The old position may lie beyond a shortened range, and ScrollTo pulls it back. The backend is
  // told afterwards in any case, since the range changed even if the position stayed.
  ScrollTo(XPos, YPos);
  if (window_ && window_->IsWindow()) GetWindowBackend().WindowChanged(*window_, TWindowChange::Scroll);
}

void TScroller::SetPageSize() {
  if (!window_) return;
  const RECT client = window_->GetClientRect();
  // At least one unit, so a tiny client area can still be paged. 250 pixels at 16 per unit give a
  // page of 15.
  XPage = std::max(1L, static_cast<long>(client.Width() / XUnit));
  YPage = std::max(1L, static_cast<long>(client.Height() / YUnit));
  ScrollTo(XPos, YPos);
}

bool TScroller::ScrollTo(long x, long y) {
  // The last position shows the end of the range at the page's end.
  const long nx = std::clamp(x, 0L, std::max(0L, XRange - XPage));
  // With a range of 100 and a page of 30 the position stops at 70; a page larger than the range
  // leaves only 0.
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

long TScroller::Step(UINT request, long thumbPos, long pos, long line, long page, long range) const {
  switch (request) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumbPos;
    case SB_TOP: return 0;
    // A page past the last valid position; ScrollTo clamps it, as it does the steps that run past
    // either end.
    case SB_BOTTOM: return range;
    default: return pos;
  }
}

void TScroller::HScroll(UINT request, int thumbPos) {
  ScrollTo(Step(request, ThumbPos >= 0 ? ThumbPos : thumbPos, XPos, XLine, XPage, XRange), YPos);
}

void TScroller::VScroll(UINT request, int thumbPos) {
  ScrollTo(XPos, Step(request, ThumbPos >= 0 ? ThumbPos : thumbPos, YPos, YLine, YPage, YRange));
}

void TScroller::BeginView(TDC& dc) const { dc.SetWindowOrg(static_cast<int>(XPos * XUnit), static_cast<int>(YPos * YUnit)); }

bool TScroller::AutoScroll() {
  if (!AutoMode || !window_) return false;
  const POINT p = window_->ScreenToClient(kadro::platform::GetCursorPos());
  const RECT client = window_->GetClientRect();
  const auto step = [](long beyond, long unit, long line, long page) {
    // 25 pixels beyond the edge give 25 / 10 + 1 = 3 lines, limited to what one page holds.
    const long lines = std::clamp(beyond / std::max(1L, unit * 10) + 1, 1L, std::max(1L, page / std::max(1L, line)));
    return lines * line;
  };
  long dx = 0, dy = 0;
  if (p.x < client.left) dx = -step(client.left - p.x, 1, XLine, XPage);
  else if (p.x >= client.right) dx = step(p.x - client.right + 1, 1, XLine, XPage);
  if (p.y < client.top) dy = -step(client.top - p.y, 1, YLine, YPage);
  else if (p.y >= client.bottom) dy = step(p.y - client.bottom + 1, 1, YLine, YPage);
  if (dx == 0 && dy == 0) return false;
  return ScrollBy(dx, dy);
}
