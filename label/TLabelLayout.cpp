// Label defaults from "KADRO.INI" and the sheet layout that the page view lets the user drag.
#include <algorithm>
#include <cstdlib>

#include "services/TKadroProfile.h"
#include "label/TLabel.h"
#include "platform/gdi/TDC.h"
#include "objects/TObject.h"
#include "platform/core/Folders.h"

namespace {

constexpr long kDefaultWidth = 10000;   // 100 mm
constexpr long kDefaultHeight = 6000;   // 60 mm
constexpr long kMinLabelSize = 1000;    // 10 mm
constexpr long kMarkerDistance = 1000;  // markers stand 10 mm outside the paper
constexpr int kMarkerPixels = 10;
constexpr int kHandlePixels = 5;

// A text that does not start with a number reads as 0.
long ReadLong(const TKadroProfile& profile, const char* key) {
  const std::string text = profile.ReadString(key, "");
  return std::strtol(text.substr(0, 255).c_str(), nullptr, 10);
}

}  // namespace

std::string LabelDefaultsPath() {
  return kadro::platform::JoinPath(kadro::platform::UserConfigDir(), "KADRO.INI");
}

void TLabel::ReadLabelDefaults() {
  // Read afresh for every new label: the user may have edited the file since the last one, and
  // the profile reader would otherwise answer from the copy it keeps.
  DropProfileCache();
  TKadroProfile profile("LABEL DEFAULTS", LabelDefaultsPath());
  TLabelSettings& s = Settings;
  s.LabelSizeX = ReadLong(profile, "Width");
  s.LabelSizeY = ReadLong(profile, "Height");
  s.LabelOffsetX = ReadLong(profile, "X Offset");
  s.LabelOffsetY = ReadLong(profile, "Y Offset");
  s.GapX = ReadLong(profile, "X Gap");
  s.GapY = ReadLong(profile, "Y Gap");
  s.WebX = profile.GetInt("X Web", 1);
  s.WebY = profile.GetInt("Y Web", 1);
  // A size of 0 stands for the default label. Negative values cannot describe a sheet and are
  // taken as absent too, so that no later division or layout works with them.
  if (s.LabelSizeX <= 0) s.LabelSizeX = kDefaultWidth;
  if (s.LabelSizeY <= 0) s.LabelSizeY = kDefaultHeight;
  if (s.LabelOffsetX < 0) s.LabelOffsetX = 0;
  if (s.LabelOffsetY < 0) s.LabelOffsetY = 0;
  if (s.GapX < 0) s.GapX = 0;
  if (s.GapY < 0) s.GapY = 0;
  if (s.WebX < 1) s.WebX = 1;
  if (s.WebY < 1) s.WebY = 1;
}

void TLabel::SetPageView(bool on) {
  PageView = on;
  if (View == nullptr) return;
  if (on) {
    // The whole page shows, as large as the window allows.
    SetZoomMode(2);
    RecalcViewExtent(2);
  }
}

void TLabel::QueryPaperExtents() {
  PageDragActive = true;
  const TPaperExtents e = QueryPaperExtentsOf(Printer, true);
  DragMinPaperX = e.MinX * 10;
  DragMinPaperY = e.MinY * 10;
  DragMaxPaperX = e.MaxX * 10;
  DragMaxPaperY = e.MaxY * 10;
  DragStartPhysX = Settings.PhysPageSizeX;
  DragStartPhysY = Settings.PhysPageSizeY;
  if (!Settings.SheetPaper) ShowGapMarkers = false;
}

void TLabel::BeginLayoutDrag(int kind) {
  const TLabelSettings& s = Settings;
  switch (kind) {
    case 1: PageDragStart = s.LabelOffsetX; break;
    case 2: PageDragStart = s.LabelOffsetY; break;
    case 3: PageDragStart = s.LabelSizeX; break;
    case 4: PageDragStart = s.LabelSizeY; break;
    case 5: PageDragStart = s.GapX; break;
    case 6: PageDragStart = s.GapY; break;
    case 7: PageDragStart = s.RadiusX; break;
    case 8: PageDragStart = s.RadiusY; break;
    default: break;
  }
}

void TLabel::DrawLayoutMarker(TDC& dc, int kind) {
  if (kind < 1 || kind > 8) return;
  const TLabelSettings& s = Settings;
  const POINT origin = GetOrigin();
  // Points of the paper (its corner lies the label offset up and left of the label's) in view pixels.
  const auto at = [&](long x, long y) {
    const POINT d = ToDevicePoint(ScreenScale, static_cast<int32_t>(x - s.LabelOffsetX), static_cast<int32_t>(y - s.LabelOffsetY));
    return POINT{d.x - origin.x, d.y - origin.y};
  };
  constexpr long kBeside = 1000;  // 10 mm outside the paper
  constexpr int kSquare = 10;
  dc.SaveDC();
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectStockObject(NULL_BRUSH);
  // The edge the kind moves, where the drag has put it.
  const bool across = kind % 2 == 1;
  long edge = 0;
  switch (kind) {
    case 1: edge = s.LabelOffsetX; break;
    case 2: edge = s.LabelOffsetY; break;
    case 3: edge = s.LabelOffsetX + s.LabelSizeX; break;
    case 4: edge = s.LabelOffsetY + s.LabelSizeY; break;
    case 5: edge = s.LabelOffsetX + s.LabelSizeX + s.GapX; break;
    case 6: edge = s.LabelOffsetY + s.LabelSizeY + s.GapY; break;
    case 7: edge = s.LabelOffsetX + s.RadiusX / 2; break;
    default: edge = s.LabelOffsetY + s.RadiusY / 2; break;
  }
  if (across) {
    const POINT a = at(edge, -kBeside), b = at(edge, s.PhysPageSizeY + kBeside);
    dc.Rectangle(a.x - kSquare / 2, a.y - kSquare / 2, a.x + kSquare / 2, a.y + kSquare / 2);
    dc.Rectangle(b.x - kSquare / 2, b.y, b.x + kSquare / 2, b.y + kSquare);
  } else {
    const POINT a = at(-kBeside, edge), b = at(s.PhysPageSizeX + kBeside, edge);
    dc.Rectangle(a.x - kSquare / 2, a.y - kSquare / 2, a.x + kSquare / 2, a.y + kSquare / 2);
    dc.Rectangle(b.x, b.y - kSquare / 2, b.x + kSquare, b.y + kSquare / 2);
  }
  NotifyLayoutChanged();
  // Every label position of the sheet, its corners rounded as the painted labels are.
  const SIZE radius = ToDeviceSize(ScreenScale, static_cast<int32_t>(s.RadiusX), static_cast<int32_t>(s.RadiusY));
  for (int row = 0; row < std::max(1, s.WebY); ++row)
    for (int col = 0; col < std::max(1, s.WebX); ++col) {
      const long x = s.LabelOffsetX + col * (s.LabelSizeX + s.GapX), y = s.LabelOffsetY + row * (s.LabelSizeY + s.GapY);
      const POINT tl = at(x, y), br = at(x + s.LabelSizeX, y + s.LabelSizeY);
      dc.RoundRect(tl.x, tl.y, br.x, br.y, radius.cx, radius.cy);
    }
  dc.RestoreDC();
}

void TLabel::DragLayoutMarker(int kind, POINT delta) {
  if (kind < 1 || kind > 8) return;
  TLabelSettings& s = Settings;
  const POINT d = ToLogicalPoint(ScreenScale, delta.x, delta.y);
  const long S = PageDragStart;
  const long Px = s.PhysPageSizeX, Py = s.PhysPageSizeY;
  const auto gapAcross = [&] {
    if (s.LabelOffsetX + s.LabelSizeX + s.GapX > Px) s.GapX = Px - s.LabelSizeX - s.LabelOffsetX;
  };
  const auto gapDown = [&] {
    if (s.LabelOffsetY + s.LabelSizeY + s.GapY > Py) s.GapY = Py - s.LabelSizeY - s.LabelOffsetY;
  };
  const auto paperFollowsX = [&] { s.PaperSizeX = s.PageSizeX = s.PhysPageSizeX = s.LabelOffsetX + s.LabelSizeX; };
  const auto paperFollowsY = [&] { s.PaperSizeY = s.PageSizeY = s.PhysPageSizeY = s.LabelOffsetY + s.LabelSizeY; };
  switch (kind) {
    case 1:
      s.LabelOffsetX = std::max(S + d.x, 0L);
      if (s.SheetPaper) {
        s.LabelOffsetX = std::min(s.LabelOffsetX, Px - s.LabelSizeX);
        gapAcross();
      } else {
        s.LabelOffsetX = std::min(s.LabelOffsetX, DragMaxPaperX - s.LabelSizeX);
        paperFollowsX();
      }
      break;
    case 2:
      s.LabelOffsetY = std::max(S + d.y, 0L);
      if (s.SheetPaper) {
        s.LabelOffsetY = std::min(s.LabelOffsetY, Py - s.LabelSizeY);
        gapDown();
      } else {
        s.LabelOffsetY = std::min(s.LabelOffsetY, DragMaxPaperY - s.LabelSizeY);
        paperFollowsY();
      }
      break;
    case 3:
      s.LabelSizeX = std::max(S + d.x, kMinLabelSize);
      if (s.SheetPaper) {
        s.LabelSizeX = std::min(s.LabelSizeX, Px - s.LabelOffsetX);
        gapAcross();
      } else {
        s.LabelSizeX = std::min(s.LabelSizeX, DragMaxPaperX - s.LabelOffsetX);
        paperFollowsX();
      }
      s.RadiusX = std::min(s.RadiusX, s.LabelSizeX);
      break;
    case 4:
      s.LabelSizeY = std::max(S + d.y, kMinLabelSize);
      if (s.SheetPaper) {
        s.LabelSizeY = std::min(s.LabelSizeY, Py - s.LabelOffsetY);
        gapDown();
      } else {
        s.LabelSizeY = std::min(s.LabelSizeY, DragMaxPaperY - s.LabelOffsetY);
        paperFollowsY();
      }
      s.RadiusY = std::min(s.RadiusY, s.LabelSizeY);
      break;
    case 5:
      if (!s.SheetPaper) break;
      s.GapX = std::max(S + d.x, 0L);
      gapAcross();
      break;
    case 6:
      if (!s.SheetPaper) break;
      s.GapY = std::max(S + d.y, 0L);
      gapDown();
      break;
    case 7:
      s.RadiusX = std::clamp(S + 2 * static_cast<long>(d.x), 0L, std::max(s.LabelSizeX, 0L));
      break;
    case 8:
      s.RadiusY = std::clamp(S + 2 * static_cast<long>(d.y), 0L, std::max(s.LabelSizeY, 0L));
      break;
  }
  if (s.SheetPaper) {
    // A label and gap of no size would divide by zero; one label then fits.
    const long stepX = s.GapX + s.LabelSizeX, stepY = s.GapY + s.LabelSizeY;
    s.WebX = stepX > 0 ? static_cast<int>((Px - s.LabelSizeX - s.LabelOffsetX) / stepX + 1) : 1;
    s.WebY = stepY > 0 ? static_cast<int>((Py - s.LabelSizeY - s.LabelOffsetY) / stepY + 1) : 1;
    if (s.WebX < 1) s.WebX = 1;
    if (s.WebY < 1) s.WebY = 1;
  }
  s.SetupUnitValues(this);
}

void TLabel::ApplyPaperSize() {
  PageDragActive = false;
  const TLabelSettings& s = Settings;
  if (s.PhysPageSizeX == DragStartPhysX && s.PhysPageSizeY == DragStartPhysY) return;
  if (!s.SheetPaper) {
    DEVMODE devMode = Printer.GetDevMode();
    const bool landscape = GetOrientation() == DMORIENT_LANDSCAPE;
    const long width = (landscape ? s.PageSizeY : s.PageSizeX) / 10;
    const long length = (landscape ? s.PageSizeX : s.PageSizeY) / 10;
    devMode.SetPaperWidth(static_cast<int16_t>(std::min(width, 32767L)));
    devMode.SetPaperLength(static_cast<int16_t>(std::min(length, 32767L)));
    Printer.SetDevMode(std::move(devMode));
  }
  RecalcViewExtent(2);
}

int TLabel::HitTestHandles(POINT devicePoint) {
  if (IsStock || PageView) return HitTestLayoutMarkers(devicePoint);
  int result = 0;
  for (TObject* o : Selection) {
    if (o->bLocked) continue;
    RECT r = ToDeviceRect(ScreenScale, o->Rect.left, o->Rect.top, o->Rect.right, o->Rect.bottom);
    const LONG xs[3] = {r.left, (r.left + r.right) / 2, r.right};
    const LONG ys[3] = {r.top, (r.top + r.bottom) / 2, r.bottom};
    int hit = -1;
    for (int h = 0; h < 9 && hit < 0; ++h) {
      if (h == 4) continue;
      if (std::abs(devicePoint.x - xs[h % 3]) <= kHandlePixels / 2 + 1 &&
          std::abs(devicePoint.y - ys[h / 3]) <= kHandlePixels / 2 + 1)
        hit = h;
    }
    if (hit >= 0) {
      // The handle flags of the selection frame: one bit per handle, the centre left out.
      const int bit = hit < 4 ? hit : hit - 1;
      result = (o->ResizeFlag & (1 << bit)) ? 3 + hit : 1;
    } else if (devicePoint.x >= r.left && devicePoint.x < r.right && devicePoint.y >= r.top &&
               devicePoint.y < r.bottom) {
      if (result == 0) result = 1;
    }
  }
  if (result != 0) return result;
  const int g = FindGuideLine(devicePoint, false, false, false);
  if (g >= 0) return Settings.GuideLines[static_cast<size_t>(g)].Horizontal ? 20 : 21;
  return 0;
}

int TLabel::HitTestLayoutMarkers(POINT devicePoint) const {
  const TLabelSettings& s = Settings;
  // Device points come measured from the label's corner; the markers are placed on the paper,
  // whose corner lies the label offset further up and left.
  POINT p = ToLogicalPoint(ScreenScale, devicePoint.x, devicePoint.y);
  p.x += s.LabelOffsetX;
  p.y += s.LabelOffsetY;
  const long mx = ToLogical(ScreenScale, kMarkerPixels, true);
  const long my = ToLogical(ScreenScale, kMarkerPixels, false);
  const auto near = [&](long x, long y) {
    return std::labs(p.x - x) <= mx / 2 && std::labs(p.y - y) <= my / 2;
  };
  // Label corner-radius markers.
  const long lx = s.LabelOffsetX, ly = s.LabelOffsetY;
  if (near(lx + s.RadiusX / 2, ly)) return 7;
  if (near(lx, ly + s.RadiusY / 2)) return 8;
  // Between the paper and the marker bands nothing is hit. Each edge has a square above or left
  // of the paper, centred on the band, and one below or right of it, lying just outside the band.
  const long px = s.PhysPageSizeX, py = s.PhysPageSizeY;
  const bool insideInner = p.x > -(kMarkerDistance - mx / 2) && p.x < px + kMarkerDistance - mx / 2 &&
                           p.y > -(kMarkerDistance - my / 2) && p.y < py + kMarkerDistance - my / 2;
  const bool outsideOuter = p.x < -(kMarkerDistance + mx / 2) || p.x > px + kMarkerDistance + mx ||
                            p.y < -(kMarkerDistance + my / 2) || p.y > py + kMarkerDistance + my;
  if (insideInner || outsideOuter) return 0;
  const long top = -kMarkerDistance, left = -kMarkerDistance;
  const long bottom = py + kMarkerDistance + my / 2, right = px + kMarkerDistance + mx / 2;
  const auto across = [&](long x) { return near(x, top) || near(x, bottom); };
  const auto down = [&](long y) { return near(left, y) || near(right, y); };
  if (across(lx)) return 1;
  const bool widthMarker = !s.SheetPaper || mx / 3 < s.GapX || !ShowGapMarkers;
  if (widthMarker && across(lx + s.LabelSizeX)) return 3;
  if (s.SheetPaper && across(lx + s.LabelSizeX + s.GapX)) return 5;
  if (down(ly)) return 2;
  const bool heightMarker = !s.SheetPaper || my / 3 < s.GapY || !ShowGapMarkers;
  if (heightMarker && down(ly + s.LabelSizeY)) return 4;
  if (s.SheetPaper && down(ly + s.LabelSizeY + s.GapY)) return 6;
  return 0;
}
