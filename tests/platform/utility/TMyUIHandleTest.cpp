/*
 * Checks by reading pixels how a selection frame and its handles are painted. Each test selects a
 * bitmap into a memory DC, whitens it, paints and then looks at the bitmap itself. One covers
 * which handles appear and which is filled, the other that painting a second time undoes the
 * first.
 */
#include "platform/utility/TMyUIHandle.h"

#include "platform/gdi/TDC.h"

#include <gtest/gtest.h>

namespace {

// The mask drops the top byte of the 32-bit pixel, leaving only the colour to compare.
bool Black(const TBitmap& b, POINT p) { return (b.GetPixel(p.x, p.y) & 0xFFFFFF) == 0; }
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(TMyUIHandleTest, HandlesSitOnTheFrameAndTheMarkedOneIsFilled) {
  TBitmap target(200, 200, 1, 32);
  TMemoryDC dc;
  dc.SelectObject(target);
  dc.PatBlt(0, 0, 200, 200, WHITENESS);
  // Every handle but the bottom-right one (bit 7); handle 2 marked.
  const TMyUIHandle handles(RECT{40, 40, 160, 120}, 137, 10, 0x7F, 2);
  handles.Paint(dc);
  // Handle numbers count the centre as 4, but the mask has no bit for it: bits 0 to 3 are handles
  // 0 to 3, and bits 4 to 7 are handles 5 to 8. So 0x7F hides handle 8.
  for (int h : {0, 1, 3, 5, 6, 7}) {
    const RECT r = handles.HandleRect(h);
    EXPECT_TRUE(Black(target, POINT{r.left, r.top})) << h;       // its edge
    EXPECT_FALSE(Black(target, Centre(r))) << h;                 // a white handle
  }
  EXPECT_TRUE(Black(target, Centre(handles.HandleRect(2))));      // the marked one
  EXPECT_FALSE(Black(target, Centre(handles.HandleRect(8))));     // not shown
  EXPECT_FALSE(Black(target, Centre(handles.HandleRect(4))));     // never: the centre
  // A white handle may cover the line at the middle of the top edge, x = 100, so a point between
  // two handles counts as well.
  EXPECT_TRUE(Black(target, POINT{100, 40}) || Black(target, POINT{70, 40}));  // the frame
  dc.RestoreBitmap();
}

TEST(TMyUIHandleTest, AMovingFrameInvertsAndComesBack) {
  TBitmap target(100, 100, 1, 32);
  TMemoryDC dc;
  dc.SelectObject(target);
  dc.PatBlt(0, 0, 100, 100, WHITENESS);
  const std::vector<uint8_t> before = target.GetBitmapBits();
  const TMyUIHandle frame(RECT{10, 10, 90, 90}, 2, 10, 255, -1);
  frame.Paint(dc);
  EXPECT_NE(target.GetBitmapBits(), before);
  frame.Paint(dc);
  EXPECT_EQ(target.GetBitmapBits(), before);
  dc.RestoreBitmap();
}

}  // namespace
