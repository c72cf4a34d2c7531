// Selection handles on the design view: a frame around an object's device rectangle and the
// eight square handles by which it is resized, one of them marked (the anchor point).
#pragma once

#include <cstdint>

#include "platform/core/WinTypes.h"

class TDC;

class TMyUIHandle {
 public:
  // Style bits.
  static constexpr unsigned Framed = 0x01;      // a solid one-pixel frame
  static constexpr unsigned DashedFrame = 0x02; // a dotted frame, inverted (moving)
  static constexpr unsigned HandlesOut = 0x08;  // the handles sit on the frame
  static constexpr unsigned Grips = 0x80;       // the handles are drawn at all

  // handleFlags: bit i shows handle i (0 top left, 1 top, 2 top right, 3 left, 5 right, 6 bottom
  // left, 7 bottom, 8 bottom right; 4, the centre, is never drawn); markedHandle -1 for none.
  TMyUIHandle(const RECT& rect, unsigned style, int thickness, uint8_t handleFlags, int markedHandle);

  void Paint(TDC& dc) const;
  // The square of one handle in device units.
  RECT HandleRect(int handle) const;
  // The handle under a device point: 0..8 row by row from the top-left corner (4 the inside of
  // the frame), -1 outside. A handle is hit inside a square as wide as the handle size around
  // its point, which is smaller than the square drawn at the design view's handle size.
  int HitTest(POINT point) const;

 private:
  RECT rect_;
  unsigned style_;
  int thickness_;
  uint8_t flags_;
  int marked_;
};
