// The label drawn on a device context (see TLabelPainter.h).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>

#include "label/SimulationPass.h"
#include "label/TLabel.h"
#include "label/TLabelPainter.h"
#include "objects/PadlockMark.h"
#include "objects/TObject.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/print/RecordBytes.h"
#include "printer/TKadroPrinters.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTagInfo.h"
#include "richobjects/TGraphics.h"
#include "services/TDeskTop.h"

namespace {

// The soft page shadow reaches this many pixels beyond the page.
constexpr int kPaintShadowSteps = 10;
// Grid points closer than this many pixels are thinned out.
constexpr int kPaintGridMinPixels = 5;
// Guide lines run this far in device pixels.
constexpr int kPaintGuideLength = 9999;
// Page-view lines reach 10 mm beyond the page.
constexpr long kPaintLayoutOverhang = 1000;

// In 64 bits and held to the range of a coordinate: positions from a damaged file may lie near
// the ends of it, where a plain difference would overflow.
LONG ShiftedCoordinate(LONG value, LONG by) {
  // With by = 10, a value at the lower end of LONG stays at that end instead of wrapping round to
  // a large positive number; ordinary values are just reduced by 10.
  const int64_t shifted = static_cast<int64_t>(value) - by;
  return static_cast<LONG>(std::clamp<int64_t>(shifted, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Turns device coordinates counted from the label's corner into those of the dc by taking off the
// scroll or print origin. Each edge is clamped on its own, so a rectangle close to the end of the
// range may come out narrower, but never wrapped.
RECT PaintShift(const RECT& r, POINT origin) {
  return RECT{ShiftedCoordinate(r.left, origin.x), ShiftedCoordinate(r.top, origin.y),
              ShiftedCoordinate(r.right, origin.x), ShiftedCoordinate(r.bottom, origin.y)};
}

// Both rectangles must be in the same units and have left <= right and top <= bottom. A vertical
// line with left = right = 50 meets a clip that begins at 50, and a clip that ends there.
bool PaintRectsOverlap(const RECT& a, const RECT& b) {
  // Inclusive on purpose: lines have no height or no width and must still be found.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// LineTo leaves out the end pixel b, so a line from x to x + 1 sets a single pixel. The pen and
// raster operation are those the caller has selected.
void PaintLine(TDC& dc, POINT a, POINT b) {
  dc.MoveTo(a.x, a.y);
  dc.LineTo(b.x, b.y);
}

}  // namespace

// --- the entry ---------------------------------------------------------------------------------

void TLabelPainter::Paint(TDC& dc, const RECT& clip) {
  // Leaves before the dc or the label has been changed, so there is nothing to put back.
  if (label_.PaintDisabled) return;
  const bool printing = label_.IsPrinting();
  const TXY& scale = label_.CurrentScale ? *label_.CurrentScale : label_.ScreenScale;
  // The clip comes in device units while an object's Rect is in logical units. It is converted
  // once here, and the passes below compare with the logical one.
  const RECT logicalClip = ToLogicalRect(scale, clip);
  // Without design aids the objects leave out their own decorations as well.
  const bool savedNoDecorations = label_.NoDecorations;
  // The Restore object below puts the old value back on whichever return is taken, including the
  // early ones of the sheet pass and the page view.
  label_.NoDecorations = label_.NoDecorations || PlainRendering;
  dc.SaveDC();
  struct Restore {
    TLabel& label;
    bool value;
    ~Restore() { label.NoDecorations = value; }
  } restore{label_, savedNoDecorations};
  // The order is from back to front: page and label shapes, background picture, grid, then
  // objects. The sheet pass draws the page alone and ends below; the label pass leaves out page
  // and grid and draws what lies on the label.
  if (!printing && SimulationPass != SimulationLabel) DrawPageBackground(dc, logicalClip);
  if (SimulationPass != SimulationSheet) PaintBackgroundPicture(dc, logicalClip);
  if (!printing && SimulationPass != SimulationLabel) DrawGridPoints(dc, logicalClip);
  if (SimulationPass == SimulationSheet) {
    dc.RestoreDC();
    return;
  }
  // A stock label or the page view shows only the sheet and its layout lines, so no object is
  // painted. When printing, the branch is skipped and the objects are drawn as usual.
  if ((label_.IsStock || label_.PageView) && !printing) {
    // Under a layout drag the drag draws its own feedback; the dimensions panel still follows.
    if (label_.PageDragActive) label_.NotifyLayoutChanged();
    else if (!PlainRendering) DrawLayoutGuides(dc);
    dc.RestoreDC();
    return;
  }
  // Texts lay themselves out with the printer's measures: a label without its printer's device
  // context borrows one for this paint.
  bool borrowedPrintDC = false;
  // The device context is made only if some text really has to be laid out, and the first such
  // text is enough. A PrintDC the label already has is used as it is and is not released at the
  // end.
  if (!printing && !label_.PrintDC && label_.Printer.IsValid())
    for (TObject* o : label_.Objects)
      if (o->Kind == KindText && o->NeedsLayout) {
        label_.PrintDC = std::make_unique<TKadroPrintDC>(label_.Printer.GetInfo(), label_.Printer.GetDevMode());
        borrowedPrintDC = true;
        break;
      }
  // A printer that follows contours gets the objects' outlines.
  Outline = IsPrinterFlagged(label_.Printer.GetDevice());
  // Leaves out inverse boxes and whatever is being moved, resized or edited; the passes after it
  // draw those. Empty OLE objects are removed only when it has returned, because it walks the
  // label's object lists.
  PaintObjects(dc, logicalClip);
  // An OLE part found without area at its first paint takes its object with it.
  label_.RemoveEmptyOleObjects();
  // The text being edited was skipped by PaintObjects. Drawn here, it lies above the other objects
  // but still under the inverse boxes.
  if (label_.IsEditingInPlace()) PaintEditedText(dc, logicalClip);
  // Inverse boxes act on what is already on the dc, so they have to follow the objects they cover.
  PaintInverseBoxes(dc, logicalClip);
  // The addresses are compared, not the values: only a label whose CurrentScale points at its own
  // PreviewScale leaves the dragged objects out.
  if (label_.CurrentScale != &label_.PreviewScale) PaintDraggedObjects(dc, logicalClip);
  // The objects draw their handles themselves and may change the raster operation. It is put back
  // so that the band limits and guide lines are drawn in the mode that held before.
  const int rop = dc.GetROP2();
  PaintSelectionHandles(dc, logicalClip);
  dc.SetROP2(rop);
  if (label_.Settings.IsMultiband && !printing) DrawBandLimits(dc);
  if (!printing && !label_.Settings.GuideLines.empty() && label_.CurrentSnapPreferences().GuidelinesVisible &&
      !label_.RenderingPreview && !PlainRendering)
    DrawGuideLines(dc);
  // Only the borrowed context is released. It has to last until here, since the later passes may
  // lay out texts too.
  if (borrowedPrintDC) label_.PrintDC.reset();
  dc.RestoreDC();
}

// --- design aids ---------------------------------------------------------------------------------

void TLabelPainter::DrawPageBackground(TDC& dc, const RECT&) {
  dc.SaveDC();
  const POINT origin = label_.GetOrigin();
  const TLabelSettings& s = label_.Settings;
  if (!label_.RenderingPreview) {
    // Logical (0, 0) is the label's corner, so the page begins at minus the label offset. With an
    // offset of 500 and a page 21000 wide it runs from -500 to 20500.
    const RECT page = PaintShift(ToDeviceRect(label_.ViewScale(), -s.LabelOffsetX, -s.LabelOffsetY,
                                              s.PhysPageSizeX - s.LabelOffsetX, s.PhysPageSizeY - s.LabelOffsetY),
                                 origin);
    // The plain shadow is a black rectangle moved 1 mm right and down. The page is drawn over it
    // afterwards, so only a strip at the right and lower edges stays visible.
    if (PlainRendering) {
      const POINT d = ToDevicePoint(label_.ViewScale(), 100, 100);
      dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
      dc.SelectObject(TBrush(RGB(0, 0, 0)));
      dc.Rectangle(page.left + d.x, page.top + d.y, page.right + d.x, page.bottom + d.y);
    } else {
      // A soft shadow: from 80 % of the workspace colour at the page edge to the workspace
      // colour ten pixels out.
      dc.SelectStockObject(NULL_BRUSH);
      const COLORREF bg = DeskTop.BackgroundColor;
      // For a colour part k = 200 the start k0 is 160; ring 1 gets 160 + 40 / 10 = 164 and ring 10
      // gets 200, the workspace colour itself.
      auto fade = [](int k, int i) {
        const int k0 = static_cast<int>(0.8 * k);
        return static_cast<BYTE>(k0 + i * (k - k0) / kPaintShadowSteps);
      };
      // The two-pixel rings go first and close the gaps between neighbouring rounded outlines. The
      // one-pixel rings then give each distance its own shade again where the wider ones
      // overlapped.
      for (int width = 2; width >= 1; --width)
        for (int i = 1; i <= kPaintShadowSteps; ++i) {
          dc.SelectObject(TPen(RGB(fade(GetRValue(bg), i), fade(GetGValue(bg), i), fade(GetBValue(bg), i)), width,
                               PS_SOLID));
          dc.RoundRect(page.left - i, page.top - i, page.right + i, page.bottom + i, 3 * i, 3 * i);
        }
    }
    dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
    dc.SelectObject(TBrush(DeskTop.MediaColor));
    dc.Rectangle(page);
  }
  // During a layout drag the shapes are left out, as Paint leaves out the layout guides.
  if (!label_.PageDragActive) DrawLabelShapes(dc);
  // Called even when no tag is in use, because that call is also what drops a picture kept from
  // before.
  DrawRfidMark(dc);
  if (!PlainRendering) {
    // The printable area; edges that lie on the page edge are left out.
    dc.SelectObject(TPen(RGB(255, 0, 0), 1, PS_SOLID));
    const RECT area = PaintShift(ToDeviceRect(label_.ViewScale(), s.PageOffsetX - s.LabelOffsetX, s.PageOffsetY - s.LabelOffsetY,
                                              s.PageOffsetX + s.PageSizeX - s.LabelOffsetX,
                                              s.PageOffsetY + s.PageSizeY - s.LabelOffsetY),
                                 origin);
    // Each side is tested by itself. With PageOffsetX = 0 the left line is missing; with an offset
    // of 300, a printable width of 20400 and a page of 21000 the right one is drawn, since 20700 <
    // 21000.
    if (s.PageOffsetY > 0) PaintLine(dc, {area.left, area.top}, {area.right, area.top});
    if (s.PageOffsetX > 0) PaintLine(dc, {area.left, area.top}, {area.left, area.bottom});
    if (s.PageOffsetX + s.PageSizeX < s.PhysPageSizeX) PaintLine(dc, {area.right, area.top}, {area.right, area.bottom});
    if (s.PageOffsetY + s.PageSizeY < s.PhysPageSizeY) PaintLine(dc, {area.left, area.bottom}, {area.right, area.bottom});
  }
  if (s.Locked && !PlainRendering && SimulationPass != SimulationSheet) {
    // Half of RadiusX and RadiusY is where the rounded corner ends, so the padlock moves inwards
    // as the corner grows, with three pixels to spare.
    const SIZE d = ToDeviceSize(label_.ViewScale(), s.RadiusX / 2, s.RadiusY / 2);
    PaintPadlock(dc, 3 + d.cx - origin.x, 3 + d.cy - origin.y);
  }
  dc.RestoreDC();
}

void TLabelPainter::DrawLabelShapes(TDC& dc) {
  const TLabelSettings& s = label_.Settings;
  const POINT origin = label_.GetOrigin();
  // RoundRect takes the full width and height of the corner ellipse. RadiusX and RadiusY are
  // passed whole, which is why other places halve them to find where the curve begins.
  const POINT corner = ToDevicePoint(label_.ViewScale(), s.RadiusX, s.RadiusY);
  dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
  int counter = 0;
  auto shape = [&](long c, long r) {
    // Columns and rows count from 0, and each step is a label plus its gap: with a width of 5000
    // and a gap of 300, column 2 begins at 10600.
    const long x = c * (s.LabelSizeX + s.GapX), y = r * (s.LabelSizeY + s.GapY);
    // The lambda reads counter by reference, so it must be raised before the call. The first shape
    // drawn gets the label's colour, the others the inactive one.
    dc.SelectObject(TBrush(counter == 1 ? label_.LabelColor : DeskTop.InactiveColor));
    const RECT d = PaintShift(ToDeviceRect(label_.ViewScale(), x, y, x + s.LabelSizeX, y + s.LabelSizeY), origin);
    dc.RoundRect(d.left, d.top, d.right, d.bottom, corner.x, corner.y);
  };
  if (SimulationPass == SimulationSheet) {
    // Index 0 describes the inner loop and index 1 the outer one. The values set here stand for a
    // single cell.
    int start[2] = {0, 0}, end[2] = {1, 1}, step[2] = {1, 1};
    s.GetSheetOrder(start, end, step);
    const bool odd = s.LabelProcessingOrder % 2 == 1;
    // Bounded by the cell count, so that a damaged order cannot loop.
    const int outerCount = std::abs(end[1] - start[1]), innerCount = std::abs(end[0] - start[0]);
    // Steps are counted instead of comparing with the end, so a falling order works as well: start
    // 2, end -1, step -1 gives three steps and the cells 2, 1, 0.
    for (int i1 = 0, outer = start[1]; i1 < outerCount; ++i1, outer += step[1])
      for (int i0 = 0, inner = start[0]; i0 < innerCount; ++i0, inner += step[0]) {
        // Raised before the test, so exactly SimulationCount shapes appear: with a count of 3 the
        // fourth cell returns.
        if (++counter > SimulationCount) return;
        // For an odd order the inner index is the row, so the labels run along a column before the
        // next column starts; otherwise they run along a row.
        if (odd) shape(outer, inner);
        else shape(inner, outer);
      }
    return;
  }
  for (int r = 0; r < s.WebY; ++r)
    for (int c = 0; c < s.WebX; ++c) {
      ++counter;
      // The count limits the shapes only while a simulation runs. Without one the whole web is
      // drawn, or just the first cell for a preview.
      if (SimulationPass != SimulationIdle && counter > SimulationCount) return;
      shape(c, r);
      if (label_.RenderingPreview) return;
    }
}

void TLabelPainter::DrawRfidMark(TDC& dc) {
  const bool enabled = label_.RfidUseTag || label_.RfidHasUniqueRF || label_.RFIDTag.HasEnabledData();
  // The kept picture is released as soon as the tag is off or the label prints. The next paint
  // with a tag then reads it anew.
  if (label_.IsPrinting() || !enabled) {
    RfidPicture.reset();
    return;
  }
  // The tag type's picture, read again only when the type names another file.
  const bool typed = label_.RFIDTag.GetTagType() >= 0 && label_.RFIDTag.TagInfo != nullptr;
  const std::string file = typed ? GetRFIDTagPictureFile(*label_.RFIDTag.TagInfo) : std::string();
  // A changed file name makes the kept picture stale. Without a tag type the name is empty, so a
  // picture from an earlier type goes too and the plain symbol is drawn.
  if (file != RfidPictureFile) RfidPicture.reset();
  if (!RfidPicture && typed) {
    RfidPicture = file.empty() ? std::nullopt : kadro::platform::imaging::ReadImageFile(file);
    // The name is kept only together with a picture. After a failed read both are empty, and the
    // next paint tries again.
    RfidPictureFile = RfidPicture ? file : std::string();
  }
  const TLabelSettings& s = label_.Settings;
  const POINT origin = label_.GetOrigin();
  dc.SaveDC();
  if (RfidPicture) {
    const RECT d = PaintShift(ToDeviceRect(label_.ViewScale(), 0, 0, s.LabelSizeX, s.LabelSizeY), origin);
    dc.SetROP2(R2_COPYPEN);
    dc.SetStretchBltMode(HALFTONE);
    // SRCAND combines the picture with what is there: its white parts let the label's colour
    // through and its black parts stay black.
    dc.StretchDIBits(d.left, d.top, d.Width(), d.Height(), 0, 0, RfidPicture->Width(), RfidPicture->Height(),
                     *RfidPicture, SRCAND);
    dc.RestoreDC();
    return;
  }
  // No picture for the tag: the plain tag symbol, three rounded frames around the centre.
  dc.SelectObject(TPen(RGB(220, 220, 220), 1, PS_SOLID));
  dc.SelectStockObject(NULL_BRUSH);
  // On a label 8000 wide, dx is 1000, 2000 and 3000, so the frames are 2000, 4000 and 6000 wide
  // around 4000. The null brush keeps the label visible inside them.
  for (long i = 1; i <= 3; ++i) {
    const long cx = s.LabelSizeX / 2, cy = s.LabelSizeY / 2;
    const long dx = i * (s.LabelSizeX / 8), dy = i * (s.LabelSizeY / 8);
    const RECT d = PaintShift(ToDeviceRect(label_.ViewScale(), cx - dx, cy - dy, cx + dx, cy + dy), origin);
    dc.RoundRect(d.left, d.top, d.right, d.bottom, d.Width() / 5, d.Height() / 5);
  }
  dc.RestoreDC();
}

void TLabelPainter::PaintBackgroundPicture(TDC& dc, const RECT& logicalClip) {
  if (!label_.BackgroundPictureHas || !label_.BackgroundPicture) return;
  const bool printing = label_.IsPrinting();
  // When printing, the flag is required. On screen it matters only while there is a production; in
  // plain design the picture shows without it.
  if (printing ? !label_.BackgroundPictureFlag : (label_.GetProduction() != nullptr && !label_.BackgroundPictureFlag)) return;
  if (printing && !label_.PrintsBackgroundPicture()) return;
  // On screen the picture is left out on pages 2 up to PlaneCount: with three planes, pages 2 and
  // 3 do without it and page 1 keeps it.
  if (!printing && label_.GetCurrentPage() >= 2 && label_.Settings.PlaneCount >= label_.GetCurrentPage()) return;
  if (label_.ColourPlaneCount() > 1 && label_.Settings.TwoColourBackSide != 0) return;
  const TXY& scale = label_.CurrentScale ? *label_.CurrentScale : label_.ScreenScale;
  const POINT origin = label_.GetOrigin();
  const SIZE size = ToDeviceSize(scale, label_.Settings.LabelSizeX, label_.Settings.LabelSizeY);
  const RECT area{-origin.x, -origin.y, size.cx - origin.x, size.cy - origin.y};
  dc.SaveDC();
  // The clip keeps a picture larger than the label from spilling onto the page. The RestoreDC
  // below lifts it again before the objects are drawn.
  if (label_.BackgroundClipping) dc.IntersectClipRect(area);
  label_.BackgroundPicture->Paint(dc, logicalClip);
  dc.RestoreDC();
}

void TLabelPainter::DrawGridPoints(TDC& dc, const RECT& clip) {
  if (label_.PageDragActive || !DeskTop.GridVisible || SimulationPass == SimulationSheet || PlainRendering) return;
  const long sx = DeskTop.GridXSize.GetIntValue(), sy = DeskTop.GridYSize.GetIntValue();
  // A step below one logical unit has no points to draw.
  if (sx < 1 || sy < 1) return;
  long px = DeskTop.GridXOffset.GetIntValue(), py = DeskTop.GridYOffset.GetIntValue();
  // Brings a large offset back near the label's corner without leaving the grid: offset 1200 with
  // step 500 becomes 200.
  if (px - sx > 0) px -= (px / sx) * sx;
  if (py - sy > 0) py -= (py / sy) * sy;
  long dx = sx, dy = sy;
  // Both steps grow by whole grid steps until the points are far enough apart in each direction,
  // so a thinned grid still lies on real grid points. If 100 units are two pixels, the step
  // becomes 300, which is six pixels.
  for (;;) {
    const SIZE d = ToDeviceSize(label_.ViewScale(), static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    if (d.cx >= kPaintGridMinPixels && d.cy >= kPaintGridMinPixels) break;
    dx += sx;
    dy += sy;
  }
  // Skips the points before the clip but keeps the phase of the grid: from 200 with step 500 and a
  // clip at 1800, three steps lead to 1700, the last point not beyond the edge.
  if (clip.left > px) px += ((clip.left - px) / dx) * dx;
  if (clip.top > py) py += ((clip.top - py) / dy) * dy;
  const POINT origin = label_.GetOrigin();
  // Each point is the one pixel a black line from q to q + (1, 0) would draw; set directly, a
  // dense grid costs a fraction of as many line calls.
  const bool copies = dc.GetROP2() == R2_COPYPEN;
  dc.SaveDC();
  dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
  for (long x = px; x < label_.Settings.LabelSizeX && x < clip.right; x += dx)
    for (long y = py; y < label_.Settings.LabelSizeY && y < clip.bottom; y += dy) {
      // Each point is converted from its logical position. Adding up rounded pixel steps instead
      // would let the grid drift away from the places objects snap to.
      const POINT q = ToDevicePoint(label_.ViewScale(), static_cast<int32_t>(x), static_cast<int32_t>(y));
      // SetPixel takes no notice of the raster operation, so it can stand in for the line only in
      // copy mode.
      if (copies) dc.SetPixel(q.x - origin.x, q.y - origin.y, RGB(0, 0, 0));
      else PaintLine(dc, {q.x - origin.x, q.y - origin.y}, {q.x - origin.x + 1, q.y - origin.y});
    }
  dc.RestoreDC();
}

void TLabelPainter::DrawLayoutGuides(TDC& dc) {
  const TLabelSettings& s = label_.Settings;
  const POINT origin = label_.GetOrigin();
  const long top = -s.LabelOffsetY - kPaintLayoutOverhang, bottom = s.PhysPageSizeY - s.LabelOffsetY + kPaintLayoutOverhang;
  const long left = -s.LabelOffsetX - kPaintLayoutOverhang, right = s.PhysPageSizeX - s.LabelOffsetX + kPaintLayoutOverhang;
  auto at = [&](long x, long y) {
    const POINT p = ToDevicePoint(label_.ViewScale(), static_cast<int32_t>(x), static_cast<int32_t>(y));
    return POINT{p.x - origin.x, p.y - origin.y};
  };
  auto vertical = [&](long x) { PaintLine(dc, at(x, top), at(x, bottom)); };
  auto horizontal = [&](long y) { PaintLine(dc, at(left, y), at(right, y)); };
  dc.SaveDC();
  dc.SelectObject(TPen(RGB(0, 255, 0), 1, PS_SOLID));
  vertical(0);
  horizontal(0);
  dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
  // The black line is the label's far edge and the blue one below is where the next label begins.
  // With no gap they coincide, and ShowGapMarkers decides which is drawn: blue if set, black if
  // not. With a gap, both appear.
  if (s.GapX > 0 || !label_.ShowGapMarkers) vertical(s.LabelSizeX);
  if (s.GapY > 0 || !label_.ShowGapMarkers) horizontal(s.LabelSizeY);
  dc.SelectObject(TPen(RGB(0, 0, 255), 1, PS_SOLID));
  if (s.GapX > 0 || label_.ShowGapMarkers) vertical(s.LabelSizeX + s.GapX);
  if (s.GapY > 0 || label_.ShowGapMarkers) horizontal(s.LabelSizeY + s.GapY);
  // The drag markers, in XOR: the sheet-layout drag redraws a moving one itself.
  dc.SelectObject(TPen(RGB(255, 255, 255), 1, PS_SOLID));
  dc.SelectObject(TBrush(RGB(255, 255, 255)));
  // White in XOR inverts what is below, so drawing a marker a second time at the same place
  // removes it. Two markers must therefore not fall on the same spot.
  dc.SetROP2(R2_XORPEN);
  auto marker = [&](POINT corner) { dc.Rectangle(corner.x, corner.y, corner.x + 10, corner.y + 10); };
  auto verticalMarkers = [&](long x) {
    const POINT a = at(x, top), b = at(x, bottom);
    marker({a.x - 5, a.y - 5});
    marker({b.x - 5, b.y});
  };
  auto horizontalMarkers = [&](long y) {
    const POINT a = at(left, y), b = at(right, y);
    marker({a.x - 5, a.y - 5});
    marker({b.x, b.y - 5});
  };
  verticalMarkers(0);
  horizontalMarkers(0);
  verticalMarkers(s.LabelSizeX);
  horizontalMarkers(s.LabelSizeY);
  // Three pixels in logical units, at the current zoom. With a smaller gap the next label's
  // markers would lie almost on those of this label's edge, and in XOR they would cancel each
  // other.
  const SIZE three = ToLogicalSize(label_.ViewScale(), 3, 3);
  if (s.GapX > three.cx) verticalMarkers(s.LabelSizeX + s.GapX);
  if (s.GapY > three.cy) horizontalMarkers(s.LabelSizeY + s.GapY);
  const POINT rx = at(s.RadiusX / 2, 0);
  marker({rx.x - 5, rx.y - 5});
  // With very small radii both radius markers would sit at the label's corner and wipe each other
  // out, so only the first is drawn.
  if (s.RadiusX > three.cx || s.RadiusY > three.cy) {
    const POINT ry = at(0, s.RadiusY / 2);
    marker({ry.x - 5, ry.y - 5});
  }
  dc.RestoreDC();
  // Called after RestoreDC, so the XOR mode and the white pen are no longer in force while others
  // react to the call.
  label_.NotifyLayoutChanged();
}

void TLabelPainter::DrawBandLimits(TDC& dc) {
  const TLabelSettings& s = label_.Settings;
  const int n = s.NumberOfBands;
  if (n < 1) return;
  const bool landscape = label_.Orientation == 2;
  // The overlaps are shared out so that n bands just cover the label: for n = 3, an overlap of 200
  // and a size of 9800, each band is (400 + 9800) / 3 = 3400 long.
  const long length = ((n - 1) * s.Overlap + (landscape ? s.LabelSizeY : s.LabelSizeX)) / n;
  // The strip that cannot be printed on the far side of the page, across or down according to the
  // orientation.
  const long margin = landscape ? s.PhysPageSizeY - s.PageSizeY - s.PageOffsetY : s.PhysPageSizeX - s.PageSizeX - s.PageOffsetX;
  const POINT origin = label_.GetOrigin();
  const TPen blue(RGB(0, 0, 255), 1, PS_SOLID), red(RGB(255, 0, 0), 1, PS_SOLID);
  auto limit = [&](const TPen& pen, long p) {
    dc.SelectObject(pen);
    POINT a, b;
    if (landscape) {
      a = ToDevicePoint(label_.ViewScale(), 0, static_cast<int32_t>(p));
      b = ToDevicePoint(label_.ViewScale(), s.LabelSizeX, static_cast<int32_t>(p));
    } else {
      a = ToDevicePoint(label_.ViewScale(), static_cast<int32_t>(p), 0);
      b = ToDevicePoint(label_.ViewScale(), static_cast<int32_t>(p), s.LabelSizeY);
    }
    PaintLine(dc, {a.x - origin.x, a.y - origin.y}, {b.x - origin.x, b.y - origin.y});
  };
  dc.SaveDC();
  long p = 0;
  // One turn for each joint between two bands, so a single band draws nothing. With length 3400
  // and overlap 200 the blue lines lie at 3400 and 3200, then at 6600 and 6400; the last band runs
  // from 6400 to 9800.
  for (int i = 1; i < n; ++i) {
    p += length;
    limit(blue, p);
    // Red lines appear only where the overlap is narrower than the margin. With a margin of 300
    // and the first joint at 3400 and 3200, they lie at 3100 and 3500.
    if (s.Overlap < margin) limit(red, p - margin);
    p -= s.Overlap;
    limit(blue, p);
    if (s.Overlap < margin) limit(red, p + margin);
  }
  dc.RestoreDC();
}

void TLabelPainter::DrawGuideLines(TDC& dc) {
  const POINT origin = label_.GetOrigin();
  dc.SaveDC();
  dc.SelectObject(TPen(RGB(128, 128, 128), 1, PS_SOLID));
  for (const TGuideLine& g : label_.Settings.GuideLines) {
    const POINT p = ToDevicePoint(label_.ViewScale(), g.x, g.y);
    const POINT d{p.x - origin.x, p.y - origin.y};
    // Only the position across the line follows the label's scale and origin. The line itself
    // starts at the edge of the dc, so it crosses the whole view wherever the label is scrolled
    // to.
    if (g.Horizontal) PaintLine(dc, {0, d.y}, {kPaintGuideLength, d.y});
    else PaintLine(dc, {d.x, 0}, {d.x, kPaintGuideLength});
  }
  dc.RestoreDC();
}

// --- the object passes ---------------------------------------------------------------------------

bool TLabelPainter::StatusShown(const TObject* o) const {
  if (o->Status == StatusNormal) return true;
  // In plain design work every object is shown whatever its status, so that it can still be found
  // and corrected. The settings below count only for printing, production and plain rendering.
  if (!label_.IsPrinting() && label_.Production == nullptr && !PlainRendering) return true;
  // Hidden objects need both the setting and plain rendering, so an ordinary print leaves them out
  // even with the setting on.
  if (o->Status == StatusHidden) return DeskTop.ShowPhantomElements && PlainRendering;
  return DeskTop.PrintInvalidElements;
}

bool TLabelPainter::OverlapsClip(const TObject* o, const RECT& clip) const {
  RECT r = o->Rect;
  if (label_.IsPrinting()) {
    // An object's Rect counts from the label's corner, but the clip belongs to the sheet. The
    // print origin is in device units and is converted before it is added; the object itself is
    // not moved.
    const POINT shift = ToLogicalPoint(label_.PrinterScale, label_.PrintOrigin.x, label_.PrintOrigin.y);
    r = RECT{r.left + shift.x, r.top + shift.y, r.right + shift.x, r.bottom + shift.y};
  }
  return PaintRectsOverlap(r, clip);
}

void TLabelPainter::PaintOneObject(TDC& dc, TObject* o, const RECT& clip) {
  // The layout has to be up to date before either way of drawing uses it.
  if (o->NeedsLayout) o->RecalcLayout();
  if (Outline)
    o->PaintOutline(dc, clip);
  else
    o->Paint(dc, clip);
}

void TLabelPainter::PaintObjects(TDC& dc, const RECT& clip) {
  const auto block4 = label_.Visor.GetInfoBlock4();
  int mode = kadro::platform::GetU16(std::span<const uint8_t>(block4.data(), block4.size()), 2);
  // Any mode except 1 takes the plain z-order path below, so setting 2 here switches the inverted
  // merging off.
  if (label_.Visor.HasDriverData() && label_.Visor.IsObjectOutputMode() && label_.Settings.MergeGraphics) mode = 2;
  // These states belong to PaintEditedText and PaintDraggedObjects. Without this test such an
  // object would be painted twice.
  auto dragged = [](const TObject* o) {
    return o->ViewState == ViewMoving || o->ViewState == ViewResizing || o->ViewState == ViewEditing;
  };
  auto passes = [&](TObject* o) {
    if (!label_.OnCurrentPage(o, true) || !StatusShown(o)) return false;
    if (label_.CopyingToClipboard && o->ViewState != ViewSelected) return false;
    // An OLE object without area is let through even outside the clip. It has to be painted once
    // before it can be found empty and removed by Paint.
    const bool emptyOle = o->Kind == KindOle && (o->Width() == 0 || o->Height() == 0);
    return emptyOle || OverlapsClip(o, clip);
  };
  if (mode != 1) {
    if (label_.IsPrinting() && dc.CanStamp()) {
      // The list is filtered beforehand, so a run of objects in PaintObjectsStamped holds only
      // what is really shown.
      std::vector<TObject*> shown;
      for (TObject* o : label_.ZOrder)
        if (o->Kind != KindInverseBox && !dragged(o) && passes(o)) shown.push_back(o);
      PaintObjectsStamped(dc, shown, clip);
      return;
    }
    for (TObject* o : label_.ZOrder)
      if (o->Kind != KindInverseBox && !dragged(o) && passes(o)) PaintOneObject(dc, o, clip);
    return;
  }
  // The driver prints texts and barcodes itself: they come first, the rest is laid over them
  // inverted, as the printer will merge them; invalid objects stay opaque so they show.
  for (TObject* o : label_.Objects)
    if ((o->Kind == KindText || o->Kind == KindBarcode) && !dragged(o) && passes(o)) PaintOneObject(dc, o, clip);
  // In this mode black on white gives black, black on black gives white, and white leaves the
  // ground as it is. An object laid over a text therefore shows it inverted.
  const int saved = dc.SetROP2(R2_NOTXORPEN);
  for (TObject* o : label_.Objects) {
    if (o->Kind == KindText || o->Kind == KindBarcode || o->Kind == KindInverseBox || dragged(o) || !passes(o)) continue;
    if (o->UpdateHint() || o->Status == StatusWarning) {
      // Copy mode holds for this one object only; the next must again be laid over inverted.
      const int previous = dc.SetROP2(R2_COPYPEN);
      PaintOneObject(dc, o, clip);
      dc.SetROP2(previous);
    } else {
      PaintOneObject(dc, o, clip);
    }
  }
  dc.SetROP2(saved);
}

void TLabelPainter::PaintObjectsStamped(TDC& dc, const std::vector<TObject*>& shown, const RECT& clip) {
  // An object shows the same on every label when no variable (a counter, a function, a prompt,
  // a database field) reaches it, neither its own nor one of an object it is anchored to.
  auto fixed = [](TObject* o) { return o->Variable == nullptr && !o->AnchorChainHasVariable(); };
  // Splits the list into runs: for fixed A and B, changing C and fixed D, it places a stamp of A
  // and B, draws C directly, then places a stamp of D. The z-order is kept.
  size_t i = 0;
  while (i < shown.size()) {
    if (!fixed(shown[i])) {
      PaintOneObject(dc, shown[i++], clip);
      continue;
    }
    // A run of fixed objects between changing ones keeps its place in the order.
    size_t end = i;
    while (end < shown.size() && fixed(shown[end])) ++end;
    // The key names the label, plane, side and the objects in order, so another selection of
    // objects gets another stamp. It holds addresses, not contents: a kept stamp is right only as
    // long as its objects stay unchanged.
    std::vector<uintptr_t> key{reinterpret_cast<uintptr_t>(&label_), static_cast<uintptr_t>(label_.Settings.CurrentPlane),
                               static_cast<uintptr_t>(label_.Settings.CurrentSide)};
    for (size_t k = i; k < end; ++k) key.push_back(reinterpret_cast<uintptr_t>(shown[k]));
    TDC::StampSlot& slot = dc.KeptStamp(key);
    if (!slot.Tried) {
      // Set before the attempt, so a dc that cannot begin the stamp is asked once for this key and
      // not again for every label.
      slot.Tried = true;
      // Drawn once at the sheet's corner, in the label's own place, with the page's clip moved
      // along.
      const POINT kept = label_.PrintOrigin;
      const POINT shift = ToLogicalPoint(label_.PrinterScale, kept.x, kept.y);
      const RECT local{clip.left - shift.x, clip.top - shift.y, clip.right - shift.x, clip.bottom - shift.y};
      // With the origin at zero the objects draw at the sheet's corner, and the clip moved above
      // matches them. The old origin must be back before the stamp is placed, since it gives the
      // stamp's position.
      label_.PrintOrigin = POINT{0, 0};
      if (dc.BeginStamp()) {
        for (size_t k = i; k < end; ++k) PaintOneObject(dc, shown[k], local);
        slot.Stamp = dc.EndStamp();
      }
      label_.PrintOrigin = kept;
    }
    // If there is no stamp or it cannot be placed, the run is drawn directly at the label's
    // position with the original clip, so no object is lost.
    if (!slot.Stamp || !dc.PlaceStamp(*slot.Stamp, label_.PrintOrigin.x, label_.PrintOrigin.y))
      for (size_t k = i; k < end; ++k) PaintOneObject(dc, shown[k], clip);
    i = end;
  }
}

void TLabelPainter::PaintEditedText(TDC& dc, const RECT& clip) {
  // Paint is called directly here, without the layout step and the choice of outlines that
  // PaintOneObject makes.
  for (TObject* o : label_.Objects)
    if (o->ViewState == ViewEditing && OverlapsClip(o, clip)) o->Paint(dc, clip);
}

void TLabelPainter::PaintInverseBoxes(TDC& dc, const RECT& clip) {
  for (TObject* o : label_.Objects) {
    // Moving and resizing boxes are left to PaintDraggedObjects, which draws them above all
    // others.
    if (o->Kind != KindInverseBox || o->ViewState == ViewMoving || o->ViewState == ViewResizing) continue;
    if (!label_.OnCurrentPage(o, false) || !StatusShown(o)) continue;
    // A copy's renderings show the selection alone.
    if (label_.CopyingToClipboard && o->ViewState != ViewSelected) continue;
    // The box is tested a little larger than it is, so a clip that only touches its surroundings
    // still repaints it.
    RECT r = o->Rect.Grown(10);
    if (label_.IsPrinting()) {
      const POINT shift = ToLogicalPoint(label_.PrinterScale, label_.PrintOrigin.x, label_.PrintOrigin.y);
      r = RECT{r.left + shift.x, r.top + shift.y, r.right + shift.x, r.bottom + shift.y};
    }
    if (PaintRectsOverlap(r, clip)) PaintOneObject(dc, o, clip);
  }
}

void TLabelPainter::PaintDraggedObjects(TDC& dc, const RECT& clip) {
  const POINT origin = label_.GetOrigin();
  for (TObject* o : label_.Objects) {
    if (o->ViewState != ViewMoving && o->ViewState != ViewResizing) continue;
    if (!label_.OnCurrentPage(o, false)) continue;
    // On screen a dragged object is shown whatever its status; in print only a normal one is.
    if (o->Status != StatusNormal && label_.IsPrinting()) continue;
    if (!PaintRectsOverlap(o->Rect, clip)) continue;
    // The object's stored bitmap is stretched to its present rectangle, so it follows a resize.
    // SRCAND lets what lies below show through its white parts, and Paint then draws over it.
    if (o->PrintBitmap) {
      const RECT d = PaintShift(ToDeviceRect(label_.ViewScale(), o->Rect), origin);
      TMemoryDC source(dc);
      source.SelectObject(*o->PrintBitmap);
      dc.StretchBlt(d.left, d.top, d.Width(), d.Height(), source, 0, 0, o->PrintBitmap->Width(),
                    o->PrintBitmap->Height(), SRCAND);
      // A bitmap can be selected into only one device context at a time, so it is given back
      // before the memory context ends.
      source.RestoreBitmap();
    }
    o->Paint(dc, clip);
  }
}

void TLabelPainter::PaintSelectionHandles(TDC& dc, const RECT& clip) {
  // Handles are an editing aid: they are drawn over all objects, but never in print or plain
  // rendering.
  if (label_.IsPrinting() || PlainRendering) return;
  for (TObject* o : label_.Objects)
    if (label_.OnCurrentPage(o, false) && PaintRectsOverlap(o->Rect, clip)) o->PaintHandles(dc);
}
