// Shapes on a device context: the design view, the bitmaps printing and dragging use, plain
// printer pages, and the contours of outline printers.
#include <algorithm>
#include <cmath>

#include "services/TDeskTop.h"
#include "variables/TLabelCore.h"
#include "objects/TGroup.h"
#include "platform/print/RecordBytes.h"
#include "objects/TRectangle.h"
#include "platform/gdi/TDC.h"
#include "printer/TSVisor.h"

namespace {


// Widened so that a rectangle under 2 pixels still shows, for figures drawn without a pen.
RECT Solid(RECT r) {
  ++r.right;
  ++r.bottom;
  // An empty width 10 to 10 has become 10 to 11 and grows once more to 10 to 12.
  if (r.right - r.left < 2) ++r.right;
  if (r.bottom - r.top < 2) ++r.bottom;
  return r;
}

}  // namespace

// The origin is taken off after scaling, so it counts in device units. Without a current scale on
// the label the screen scale applies.
RECT TRectangle::ToDevice(const RECT& logical) const {
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  const RECT d = ToDeviceRect(scale, logical);
  const POINT o = Label->GetOrigin();
  return RECT{d.left - o.x, d.top - o.y, d.right - o.x, d.bottom - o.y};
}

// A length has no position, so no origin is taken off here.
int TRectangle::DeviceLength(int32_t logical, bool horizontal) const {
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  return ::ToDevice(scale, logical, horizontal);
}

// Borrows FillColor while it draws and puts it back at the end. The kind and the view state choose
// the figure; the base class and the printer mark follow on top.
void TRectangle::Paint(TDC& dc, const RECT& clip) {
  if (Label == nullptr) return;
  // Raster-only drawing leaves out a shape that would print as one of the driver's own records.
  if (Label->RasterOnlyDrawing && GetPrintKind() != KindPicture) return;
  int state = ViewState;
  // An inverse box and an unfilled rectangle or ellipse are drawn in full while dragged. The
  // inverting branch below is thus left to lines and filled shapes.
  if ((state == ViewMoving || state == ViewResizing) &&
      (IsInverseKind() || ((IsRectangleKind() || IsEllipseKind()) && FillStyle == 0)))
    state = ViewSelected;
  const TColor storedFill = FillColor;
  // The member holds the display colour until the last line of the method. A return added in
  // between must restore it, or the display colour would stay as the shape's own.
  FillColor = GetDisplayColor(storedFill);
  const COLORREF draw = GetDrawColor();
  const TBrush drawBrush(draw);
  const TPen onePen(draw, 1, PS_SOLID);
  const RECT d = ToDevice(Rect);
  // ThicknessY insets the left and right sides, ThicknessX the top and bottom. With 50 and 100, a
  // rectangle 0, 0, 1000, 600 gives 50, 100, 950, 500.
  const RECT inner = ToDevice(RECT{Rect.left + ThicknessY, Rect.top + ThicknessX, Rect.right - ThicknessY, Rect.bottom - ThicknessX});
  const int rop = dc.GetROP2();
  dc.SaveDC();

  if (state == ViewNormal || state == ViewSelected) {
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(drawBrush);
    // Bitmaps keep what lies between hatch lines.
    if (Label->CurrentScale == &Label->PreviewScale || Label->RenderingForPrint) dc.SetBkMode(TRANSPARENT);
    // A side of 0 pixels becomes 2 with line style 0, and 1 with other styles.
    auto adjusted = [&](RECT r) {
      if (LineStyle == 0) ++r.right, ++r.bottom;
      if (r.right - r.left < 2) ++r.right;
      if (r.bottom - r.top < 2) ++r.bottom;
      return r;
    };
    if (IsLineKind() && FreeAngle) {
      DrawFreeLine(dc, clip, false);
    } else if (IsLineKind()) {
      // A plain line gets its pattern from a brush, not a pen: line style 32 takes fill style 1,
      // others take 2.
      dc.SelectObject(GetFillBrush(draw, LineStyle == 32 ? 1 : 2));
      dc.Rectangle(d.Grown(1));
    } else if (IsEllipseKind()) {
      dc.SelectObject(GetLinePen(draw, DeviceLength(PenWidth), static_cast<int>(LineStyle)));
      dc.SelectObject(GetFillBrush(FillColor, static_cast<int>(FillStyle)));
      dc.Ellipse(adjusted(d));
    } else if (IsInverseKind() && ClearArea) {
      dc.SelectObject(GetFillBrush(FillColor, 1));
      dc.Rectangle(d.Grown(1));
    } else if (IsInverseKind()) {
      // R2_NOT flips the pixels already there, so whatever the box inverts must be painted before
      // it. The brush colour counts only in the warning case.
      dc.SetROP2(Status == StatusWarning ? R2_NOTXORPEN : R2_NOT);
      dc.Rectangle(d.Grown(1));
    } else if (IsRounded) {
      dc.SelectObject(GetLinePen(draw, DeviceLength(PenWidth), static_cast<int>(LineStyle)));
      dc.SelectObject(GetFillBrush(FillColor, static_cast<int>(FillStyle)));
      const RECT r = adjusted(d);
      // The radius is converted once per direction, because the scale may differ between
      // horizontal and vertical.
      dc.RoundRect(r.left, r.top, r.right, r.bottom, DeviceLength(Radius, true), DeviceLength(Radius, false));
    } else {
      const TBrush fill = GetFillBrush(FillColor, static_cast<int>(FillStyle));
      if (LineStyle == 0) {
        dc.SelectObject(fill);
        dc.Rectangle(Solid(d));
      } else {
        dc.SelectObject(GetFillBrush(draw, LineStyle == 32 ? 1 : 2));
        const RECT& r = Rect;
        // The strips meet without overlapping. For 0, 0, 1000, 600 with ThicknessX 100 and
        // ThicknessY 50, the left strip takes the full height, the right one starts at y 100, the
        // top one runs from x 50 to 1000 and the bottom one from 50 to 950.
        const RECT strips[4] = {
            {r.left, r.top, r.left + ThicknessY, r.bottom},
            {r.right - ThicknessY, r.top + ThicknessX, r.right, r.bottom},
            {r.left + ThicknessY, r.top, r.right, r.top + ThicknessX},
            {r.left + ThicknessY, r.bottom - ThicknessX, r.right - ThicknessY, r.bottom},
        };
        for (int i = 0; i < 4; ++i) {
          RECT s = ToDevice(strips[i]);
          // Measured before the edges are widened, since the widening would hide a strip that is
          // too thin.
          const bool narrow = s.right - s.left < 2, low = s.bottom - s.top < 2;
          ++s.right;
          ++s.bottom;
          if (narrow) (i == 2 ? --s.left : ++s.right);
          // The bottom strip grows upward to stay at the shape's edge: 99 to 100 becomes 98 to
          // 101.
          if (low) (i == 3 ? --s.top : ++s.bottom);
          // Without a pen a figure covers up to one short of its right and bottom edges.
          dc.Rectangle(s);
        }
        if (FillStyle != 0) {
          dc.SelectObject(fill);
          dc.Rectangle(Solid(inner));
        }
      }
    }
  } else if (state == ViewResizing || state == ViewMoving) {
    // A grouped shape draws nothing of its own while it is being resized.
    if (!(state == ViewResizing && Group != nullptr)) {
      // Inverting lets a second identical paint erase the first.
      dc.SetROP2(R2_NOT);
      if (IsRectangleKind()) {
        dc.SelectStockObject(NULL_BRUSH);
        dc.SelectObject(onePen);
        // When moving, a frame shows its inner edge only if both thicknesses exceed 1; when
        // resizing, thickness does not matter.
        const bool thick = state == ViewResizing || (ThicknessX > 1 && ThicknessY > 1);
        if (LineStyle != 0 && thick) dc.Rectangle(inner);
      } else if (IsEllipseKind()) {
        dc.SelectObject(GetLinePen(draw, DeviceLength(PenWidth), static_cast<int>(LineStyle)));
        dc.SelectStockObject(NULL_BRUSH);
        dc.Ellipse(d);
      } else if (IsLineKind() && FreeAngle) {
        DrawFreeLine(dc, clip, false);
      }
    }
  } else {
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectObject(onePen);
    dc.Rectangle(inner);
  }

  dc.RestoreDC();
  dc.SetROP2(rop);
  // Runs after RestoreDC, so the base class starts with the caller's pen, brush and drawing mode.
  TObject::Paint(dc, clip);
  PaintMarker(dc, state);
  FillColor = storedFill;
}

// Takes the state Paint settled on, so an unfilled shape keeps its mark while dragged. The dotted
// frame below tests ViewState itself and appears only in the normal view.
void TRectangle::PaintMarker(TDC& dc, int state) {
  TSVisor& visor = Label->GetVisor();
  if (Label->NoDecorations || !DeskTop.ViewPrinterElements || Label->GetProduction() != nullptr ||
      !visor.HasDriverData() || GetPrintKind() == KindPicture ||
      kadro::platform::GetI16(Caps(), DriverShapeCaps::Level) == 0 || Label->CurrentScale == &Label->PrinterScale ||
      (state != ViewNormal && state != ViewSelected))
    return;
  TXY* current = Label->CurrentScale;
  // ToDevice reads the scale from the label, so it is switched for this one conversion and must be
  // put back at once.
  Label->CurrentScale = &Label->ScreenScale;
  const RECT r = ToDevice(Rect);
  Label->CurrentScale = current;
  dc.SaveDC();
  // The printer-object mark: the printer itself draws this shape.
  PaintPrinterMark(dc, r);
  if (ViewState == ViewNormal) {
    dc.SelectObject(TPen(RGB(0, 255, 0), 1, PS_DOT));
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(r.Grown(1));
  }
  dc.RestoreDC();
}

// Strokes the line with a thick pen, or draws its four-cornered contour when outline is set. Both
// are worked out in logical units for one diagonal, then mirrored or reversed by quadrant.
void TRectangle::DrawFreeLine(TDC& dc, const RECT&, bool outline) {
  const double t = ThicknessY;
  const double L = Rect.left, T = Rect.top, R = Rect.right, B = Rect.bottom;
  const double W = R - L, H = B - T;
  const int q = Quarter() & 3;
  const int a = Rotation;
  const double pi = std::acos(-1.0);
  // The angle within the quadrant: 120 degrees in quadrant 1 gives 30. The contour takes the
  // complement, 60, in odd quadrants because its corners are mirrored below.
  double phi = (a - 90.0 * q) * pi / 180;
  if (outline && (q == 1 || q == 3)) phi = (90 - (a - 90.0 * q)) * pi / 180;
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  const POINT o = Label->GetOrigin();
  auto device = [&](double x, double y) {
    const POINT p = ToDevicePoint(scale, static_cast<int32_t>(x), static_cast<int32_t>(y));
    return POINT{p.x - o.x, p.y - o.y};
  };
  LOGBRUSH lb{BS_SOLID, GetDrawColor(), 0};
  // Square caps reach half the pen width past each end, which is why the end points below are
  // pulled in.
  const TPen pen(PS_GEOMETRIC | PS_ENDCAP_SQUARE, std::max(1, DeviceLength(ThicknessY)), lb);
  dc.SaveDC();
  if (!outline) {
    dc.SelectObject(pen);
    POINT s{}, e{};
    auto trunc = [](double v) { return static_cast<LONG>(std::trunc(v)); };
    if (a == 0 || a == 180) {
      // With L 0, R 1000 and t 100 the stroke runs from 50 to 950, and its caps reach 0 and 1000.
      s = POINT{trunc(L + t / 2), trunc(T + H / 2)};
      e = POINT{trunc(L + (W - t / 2)), trunc(T + H / 2)};
    } else if (a == 90 || a == 270) {
      s = POINT{trunc(L + W / 2), trunc(T + t / 2)};
      e = POINT{trunc(L + W / 2), trunc(T + (H - t / 2))};
    } else {
      // Keeps the corners of the slanted caps inside the rectangle. At 30 degrees and t 100 the
      // inset is 50 * (0.5 + 0.866), about 68.
      const double inset = t / 2 * (std::sin(phi) + std::cos(phi));
      s = POINT{trunc(L + inset), trunc(B - inset)};
      e = POINT{trunc(R - inset), trunc(T + inset)};
    }
    POINT from = s, to = e;
    // Quadrant 0 runs from bottom left to top right, 1 from bottom right to top left; 2 and 3 are
    // the same two diagonals drawn backwards.
    if (q == 1) from = POINT{e.x, s.y}, to = POINT{s.x, e.y};
    else if (q == 2) from = e, to = s;
    else if (q == 3) from = POINT{s.x, e.y}, to = POINT{e.x, s.y};
    const POINT p0 = device(from.x, from.y), p1 = device(to.x, to.y);
    dc.MoveTo(p0.x, p0.y);
    dc.LineTo(p1.x, p1.y);
  } else {
    dc.SelectObject(TPen(GetDrawColor(), 2, PS_SOLID));
    POINT A{}, Bp{}, C{}, D{};
    if (a == 0 || a == 180 || a == 90 || a == 270) {
      A = POINT{Rect.left, Rect.bottom}, Bp = POINT{Rect.left, Rect.top}, C = POINT{Rect.right, Rect.top}, D = POINT{Rect.right, Rect.bottom};
    } else {
      // A and Bp are the two corners of one line end, exactly t apart. At 30 degrees and t 100, A
      // lies 50 along the bottom edge and Bp about 87 up the left edge.
      A = POINT{static_cast<LONG>(L + t * std::sin(phi)), Rect.bottom};
      Bp = POINT{Rect.left, static_cast<LONG>(B - t * std::cos(phi))};
      C = POINT{static_cast<LONG>(R - t * std::sin(phi)), Rect.top};
      D = POINT{Rect.right, static_cast<LONG>(T + t * std::cos(phi))};
    }
    POINT pts[4];
    // Odd quadrants mirror the contour by pairing the x of one corner with the y of another; even
    // ones use the corners as they are.
    switch (q) {
      case 0: pts[0] = C, pts[1] = D, pts[2] = A, pts[3] = Bp; break;
      case 1: pts[0] = {D.x, Bp.y}, pts[1] = {C.x, A.y}, pts[2] = {Bp.x, D.y}, pts[3] = {A.x, C.y}; break;
      case 2: pts[0] = D, pts[1] = C, pts[2] = Bp, pts[3] = A; break;
      default: pts[0] = {Bp.x, D.y}, pts[1] = {A.x, C.y}, pts[2] = {D.x, Bp.y}, pts[3] = {C.x, A.y}; break;
    }
    POINT dev[4];
    for (int i = 0; i < 4; ++i) dev[i] = device(pts[i].x, pts[i].y);
    dc.MoveTo(dev[0].x, dev[0].y);
    for (int i = 1; i < 4; ++i) dc.LineTo(dev[i].x, dev[i].y);
    dc.LineTo(dev[0].x, dev[0].y);
  }
  dc.RestoreDC();
}

// Outside a print run this is plain Paint. In a run the shape becomes contours, and a frame gets
// one for its outer and one for its inner edge.
void TRectangle::PaintOutline(TDC& dc, const RECT& clip) {
  if (!IsRunPrinting()) {
    Paint(dc, clip);
    return;
  }
  const TPen pen(Color, 2, PS_SOLID);
  dc.SaveDC();
  dc.SelectObject(pen);
  dc.SelectStockObject(NULL_BRUSH);
  const RECT d = ToDevice(Rect);
  auto closed = [&](const RECT& r) {
    // Polyline does not close a figure, so the first corner is repeated.
    const POINT p[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    dc.Polyline(p, 5);
  };
  // Figures built in a path of a memory context, read back and drawn as a path here.
  auto viaPath = [&](const std::function<void(TDC&)>& build) {
    TMemoryDC memory(dc);
    if (!memory.BeginPath()) return;
    build(memory);
    if (!memory.EndPath()) return;
    // A size of 0 only asks for the number of points; an empty or failed path draws nothing.
    const int n = memory.GetPath(nullptr, nullptr, 0);
    if (n <= 0) return;
    std::vector<POINT> points(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    if (memory.GetPath(points.data(), types.data(), n) != n) return;
    DrawPolyPath(dc, points.data(), types.data(), n);
  };
  const int pen2 = DeviceLength(PenWidth);
  // Integer division makes 6 the smallest thickness that passes (5 / 2 is 2). Thinner shapes and
  // inverse boxes take the last branch.
  if (ThicknessX / 2 > 2 && ThicknessY / 2 > 2 && !IsInverseKind()) {
    if (IsRectangleKind() && !IsRounded) {
      closed(d);
      closed(ToDevice(RECT{Rect.left + ThicknessY, Rect.top + ThicknessX, Rect.right - ThicknessY, Rect.bottom - ThicknessX}));
    } else if (IsLineKind()) {
      if (FreeAngle) DrawFreeLine(dc, clip, true);
      else closed(d.Grown(1));
    } else if (IsEllipseKind()) {
      viaPath([&](TDC& m) {
        for (const RECT& r : {d, RECT{d.left + pen2, d.top + pen2, d.right - pen2, d.bottom - pen2}}) {
          const double k = 0.2761423749154;
          const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
          // Distance of the curve's control points from the middle of a side, taken from the full
          // width and height: 200 wide gives 55.
          const LONG m2 = static_cast<LONG>((r.right - r.left) * k), h = static_cast<LONG>((r.bottom - r.top) * k);
          const POINT p[13] = {{r.left, cy}, {r.left, cy - h}, {cx - m2, r.top}, {cx, r.top}, {cx + m2, r.top},
                               {r.right, cy - h}, {r.right, cy}, {r.right, cy + h}, {cx + m2, r.bottom}, {cx, r.bottom},
                               {cx - m2, r.bottom}, {r.left, cy + h}, {r.left, cy}};
          m.MoveTo(p[0].x, p[0].y);
          // Four curves of three points each, starting from the point set by MoveTo.
          m.PolyBezierTo(p + 1, 12);
          // Ends this contour, so the inner ellipse starts as a figure of its own.
          m.CloseFigure();
        }
      });
    } else {
      const int c = DeviceLength(Radius);
      viaPath([&](TDC& m) {
        m.RoundRect(d.left, d.top, d.right, d.bottom, c, c);
        m.RoundRect(d.left + pen2, d.top + pen2, d.right - pen2, d.bottom - pen2, c, c);
      });
    }
  } else {
    // While the path is open, GDI records the figures Paint makes instead of drawing them.
    viaPath([&](TDC& m) { Paint(m, clip); });
  }
  dc.RestoreDC();
}
