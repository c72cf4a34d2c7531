// Scrolls a window's client area in units: the position and range are in units, a unit is so many
// pixels. The window's scroll bars (WM_HSCROLL, WM_VSCROLL) move it; painting is shifted by the
// position, so the window paints in the coordinates of what it shows.
#pragma once

#include "platform/core/WinTypes.h"

class TDC;
class TWindow;

class TScroller {
 public:
  TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange);

  void SetWindow(TWindow* window);
  TWindow* GetWindow() const { return window_; }
  void SetUnits(int xUnit, int yUnit);
  void SetRange(long xRange, long yRange);
  // The page (the client area in units) and the line steps follow the window's size.
  void SetPageSize();
  // Moves to a position inside the range and repaints; answers whether it moved.
  bool ScrollTo(long x, long y);
  bool ScrollBy(long dx, long dy) { return ScrollTo(XPos + dx, YPos + dy); }
  void HScroll(UINT request, int thumbPos);
  void VScroll(UINT request, int thumbPos);
  // Shifts a device context to the scrolled position.
  void BeginView(TDC& dc) const;
  // While the pointer is outside the client area (mouse held), steps toward it: a line per ten
  // pixels beyond the edge, at least one line and at most a page. Only in automatic mode.
  bool AutoScroll();

  // Scrolls while the mouse drags outside the window; follows the thumb while it moves; shifts
  // the painting device context by itself.
  bool AutoMode = false;
  bool TrackMode = false;
  bool AutoOrg = true;

  long XPos = 0, YPos = 0;
  // The thumb's whole position while a scroll bar reports a move of it (what the system answers
  // for the tracked position): the message's 16 bits cannot hold the positions of a large
  // canvas. -1 outside such a report.
  long ThumbPos = -1;
  long XRange = 0, YRange = 0;
  int XUnit = 1, YUnit = 1;
  long XLine = 1, YLine = 1;
  long XPage = 1, YPage = 1;

 private:
  long Step(UINT request, long thumbPos, long pos, long line, long page, long range) const;
  TWindow* window_ = nullptr;
};
