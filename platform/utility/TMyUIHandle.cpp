/*
 * Draws the frame and grips around a rectangle and finds the grip under a point. Handles count row
 * by row over a 3 by 3 grid, so the column is h % 3 and the row h / 3. Paint and HitTest test the
 * same flag bits, so a grip that is switched off is neither drawn nor hit.
 */
#include "platform/utility/TMyUIHandle.h"

#include <algorithm>

#include "platform/gdi/TDC.h"

TMyUIHandle::TMyUIHandle(const RECT& rect, unsigned style, int thickness, uint8_t handleFlags, int markedHandle)
    : rect_(rect), style_(style), thickness_(std::max(3, thickness)), flags_(handleFlags), marked_(markedHandle) {}

RECT TMyUIHandle::HandleRect(int handle) const {
  // The constructor holds the thickness at 3 or more, so the square is at least 2 wide; a
  // thickness of 9 gives 6.
  const int size = thickness_ * 2 / 3;
  const int col = handle % 3, row = handle / 3;
  const LONG xs[3] = {rect_.left, (rect_.left + rect_.right) / 2, rect_.right};
  const LONG ys[3] = {rect_.top, (rect_.top + rect_.bottom) / 2, rect_.bottom};
  const LONG x = xs[col], y = ys[row];
  // The far edges are the near ones plus size, which keeps odd sizes exact: size 3 runs from x - 1
  // to x + 2.
  return RECT{x - size / 2, y - size / 2, x - size / 2 + size, y - size / 2 + size};
}

int TMyUIHandle::HitTest(POINT p) const {
  const LONG xs[3] = {rect_.left, (rect_.left + rect_.right) / 2, rect_.right};
  const LONG ys[3] = {rect_.top, (rect_.top + rect_.bottom) / 2, rect_.bottom};
  const int half = thickness_ / 2;
  for (int h = 0; h < 9; ++h) {
    // Eight flag bits serve nine grid places: the centre has none, so handle 5 tests bit 4 and
    // handle 8 tests bit 7.
    if (h == 4 || !(flags_ & (h < 4 ? 1u << h : 1u << (h - 1)))) continue;
    const LONG x = xs[h % 3], y = ys[h / 3];
    if (p.x >= x - half && p.x <= x + half && p.y >= y - half && p.y <= y + half) return h;
  }
  // Tested after the grips, because their inner parts overlap the frame's inside and would
  // otherwise answer 4.
  if (p.x >= rect_.left && p.x < rect_.right && p.y >= rect_.top && p.y < rect_.bottom) return 4;
  return -1;
}

void TMyUIHandle::Paint(TDC& dc) const {
  dc.SaveDC();
  dc.SelectStockObject(NULL_BRUSH);
  if (style_ & DashedFrame) {
    dc.SetROP2(R2_NOT);
    dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_DOT));
    dc.Rectangle(rect_);
  } else if (style_ & Framed) {
    dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
    dc.Rectangle(rect_);
  }
  if (style_ & Grips) {
    dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
    for (int h = 0; h < 9; ++h) {
      if (h == 4 || !(flags_ & (h < 4 ? 1u << h : 1u << (h - 1)))) continue;
      // The marked handle is filled; the others are white with a black edge.
      dc.SelectObject(TBrush(h == marked_ ? RGB(0, 0, 0) : RGB(255, 255, 255)));
      dc.Rectangle(HandleRect(h));
    }
  }
  dc.RestoreDC();
}
