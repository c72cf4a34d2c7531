// Guide lines of a label and snapping to them and to the program-wide grid.
#include <cstdlib>

#include "label/TLabel.h"
#include "services/TDeskTop.h"

namespace {

constexpr int kWideTolerance = 15;   // pixels: snapping
constexpr int kNarrowTolerance = 3;  // pixels: finding one to delete or edit

// One coordinate onto the nearer grid line; a tie goes to the line farther from the origin.
long SnapCoordinate(long p, long origin, long step) {
  const long d = p - origin;
  const long k = d / step;
  const long c1 = origin + k * step;
  const long c2 = d >= 0 ? origin + (k + 1) * step : origin + (k - 1) * step;
  return std::labs(c1 - p) < std::labs(c2 - p) ? c1 : c2;
}

}  // namespace

TSnapPreferences TLabel::ReadSnapPreferences() {
  TSnapPreferences p;
  p.GuidelinesVisible = DeskTop.GuidelinesVisible;
  p.SnapToGuidelines = DeskTop.SnapToGuidelines;
  p.SnapToGrid = DeskTop.SnapToGrid;
  // The grid is kept in the user's unit; snapping counts in logical units.
  p.GridOffsetX = DeskTop.GridXOffset.GetIntValue();
  p.GridOffsetY = DeskTop.GridYOffset.GetIntValue();
  p.GridSizeX = DeskTop.GridXSize.GetIntValue();
  p.GridSizeY = DeskTop.GridYSize.GetIntValue();
  return p;
}

TSnapPreferences TLabel::CurrentSnapPreferences() const {
  TSnapPreferences p = ReadSnapPreferences();
  // The keys held now, as the preferences read them, or as the design view last reported them.
  const bool altDown = DeskTop.IsSnapToGrid() != DeskTop.SnapToGrid;
  const bool shiftDown = DeskTop.IsGuideSnapActive() != DeskTop.SnapToGuidelines;
  if (ShiftHeld || shiftDown) p.SnapToGuidelines = !p.SnapToGuidelines;
  if (AltHeld || altDown) p.SnapToGrid = !p.SnapToGrid;
  return p;
}

void TLabel::AddGuideLine(bool horizontal, POINT point) {
  TGuideLine g;
  g.Horizontal = horizontal;
  g.x = horizontal ? 0 : point.x;
  g.y = horizontal ? point.y : 0;
  g.SetupUnit(Settings.LabelDimensionsUnit, PrinterScale.dpiX);
  Settings.GuideLines.push_back(g);
}

void TLabel::DeleteGuideLineAt(POINT point) {
  const int i = FindGuideLineNear(point, false, false, false);
  if (i >= 0) Settings.GuideLines.erase(Settings.GuideLines.begin() + i);
}

int TLabel::FindGuideLine(POINT p, bool wide, bool skipHorizontal, bool skipVertical) const {
  if (!CurrentSnapPreferences().GuidelinesVisible) return -1;
  const long t = wide ? kWideTolerance : kNarrowTolerance;
  for (size_t i = 0; i < Settings.GuideLines.size(); ++i) {
    const TGuideLine& line = Settings.GuideLines[i];
    const POINT g = ToDevicePoint(ScreenScale, line.x, line.y);
    if (line.Horizontal) {
      if (!skipHorizontal && std::labs(static_cast<long>(g.y) - p.y) < t) return static_cast<int>(i);
    } else {
      if (!skipVertical && std::labs(static_cast<long>(g.x) - p.x) < t) return static_cast<int>(i);
    }
  }
  return -1;
}

int TLabel::FindGuideLineNear(POINT point, bool wide, bool skipHorizontal, bool skipVertical) const {
  const POINT d = ToDevicePoint(ScreenScale, point.x, point.y);
  return FindGuideLine(d, wide, skipHorizontal, skipVertical);
}

int TLabel::SnapRectToGuideLines(RECT& r) const {
  if (!CurrentSnapPreferences().SnapToGuidelines) return 0;
  const auto& lines = Settings.GuideLines;
  const int t = FindGuideLineNear(POINT{0, r.top}, true, false, true);
  const int b = FindGuideLineNear(POINT{0, r.bottom}, true, false, true);
  const int l = FindGuideLineNear(POINT{r.left, 0}, true, true, false);
  const int rr = FindGuideLineNear(POINT{r.right, 0}, true, true, false);
  long dy = 0, dx = 0;
  int answer = 0;
  if (t >= 0 || b >= 0) {
    const bool useTop = t >= 0 && (b < 0 || std::labs(r.top - lines[static_cast<size_t>(t)].y) <
                                               std::labs(r.bottom - lines[static_cast<size_t>(b)].y));
    dy = useTop ? lines[static_cast<size_t>(t)].y - r.top : lines[static_cast<size_t>(b)].y - r.bottom;
    answer |= 1;
  }
  if (l >= 0 || rr >= 0) {
    const bool useLeft = l >= 0 && (rr < 0 || std::labs(r.left - lines[static_cast<size_t>(l)].x) <
                                                  std::labs(r.right - lines[static_cast<size_t>(rr)].x));
    dx = useLeft ? lines[static_cast<size_t>(l)].x - r.left : lines[static_cast<size_t>(rr)].x - r.right;
    answer |= 2;
  }
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return answer;
}

int TLabel::SnapToGuideLines(POINT& point) const {
  RECT r{point.x, point.y, point.x, point.y};
  const int answer = SnapRectToGuideLines(r);
  if (answer != 0) point = POINT{r.left, r.top};
  return answer;
}

void TLabel::SnapToGrid(POINT& point, bool yFixed, bool xFixed) const {
  if (GridSnapSuspended) return;
  const TSnapPreferences p = CurrentSnapPreferences();
  // A step below one logical unit has no grid lines to snap to: that axis is left alone.
  if (!xFixed && p.GridSizeX >= 1)
    point.x = static_cast<LONG>(SnapCoordinate(point.x, p.GridOffsetX, p.GridSizeX));
  if (!yFixed && p.GridSizeY >= 1)
    point.y = static_cast<LONG>(SnapCoordinate(point.y, p.GridOffsetY, p.GridSizeY));
}
