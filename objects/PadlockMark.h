// The padlock the design view draws where something cannot be changed: a read-only label's
// corner, a locked group's corner mark. 16 x 16 pixels, body and shackle, its top-left corner
// at (x, y).
#pragma once

#include "platform/gdi/TDC.h"

inline constexpr int PadlockSize = 16;

inline void PaintPadlock(TDC& dc, int x, int y) {
  dc.SaveDC();
  dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
  dc.SelectStockObject(NULL_BRUSH);
  dc.RoundRect(x + 4, y + 1, x + 12, y + 10, 6, 6);
  dc.SelectObject(TBrush(RGB(255, 200, 0)));
  dc.Rectangle(x + 2, y + 7, x + 14, y + 16);
  dc.SelectObject(TBrush(RGB(0, 0, 0)));
  dc.Rectangle(x + 7, y + 10, x + 9, y + 13);
  dc.RestoreDC();
}
