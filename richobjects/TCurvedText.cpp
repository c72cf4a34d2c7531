// Curved text: the arc flattened into points, the characters walked along it by their printer
// advances, each drawn turned to the arc's tangent.
#include "richobjects/TCurvedText.h"

#include <algorithm>
#include <cmath>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "objects/ObjectHelpers.h"
#include "objects/TGroup.h"
#include "platform/framework/TWindow.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "services/MessageIds.h"

namespace {
// Save and Load must use the same sub-stream number, or the curve's settings are not found again.
constexpr int kCurvedStream = 43;
constexpr uint32_t kCurvedTooLongMessage = 15046;
constexpr double kDegree = 0.017453292519943295;

// A move by distance t along angle phi (y grows downwards).
void MoveAlong(double& x, double& y, double phi, double t) {
  // Each move is cut towards zero to whole units on both axes. A distance of 10 at 60 degrees
  // moves x by 5 and y by -8, not -8.66.
  x += std::trunc(std::cos(phi) * t);
  y += std::trunc(-std::sin(phi) * t);
}
}  // namespace

TCurvedText::TCurvedText(TLabelCore* label, uint32_t id) : TText(label, id) { InitCurved(); }

TCurvedText::TCurvedText(TLabelCore* label, uint32_t id, int32_t x, int32_t y) : TText(label, id, x, y) {
  InitCurved();
  AlignToAnchor(POINT{x, y}, SIZE{2000, 2000});
}

void TCurvedText::InitCurved() { Kind = KindCurvedText; }

void TCurvedText::GetStatusText(std::string& text) {
  std::string base;
  TObject::GetStatusText(base);
  text = LoadResString(Msg::CurvedText) + " - " + base;
}

void TCurvedText::MoveBy(POINT offset) {
  TObject::MoveBy(offset);
  NeedsLayout = true;
}

// For the even handles only the horizontal mouse movement counts, and delta.y is derived from it
// so that both sides come out equal; handle 4 ignores the mouse altogether. With a saved box of
// 300 by 200, handle 8 and dx 50, dy becomes 150 and the box 350 by 350. The signs differ because
// some corners grow the box with a negative movement.
void TCurvedText::AdjustDrag(POINT& delta) {
  // With Shift, a corner or edge handle keeps the box a circle.
  if ((kadro::platform::GetKeyState(VK_SHIFT) & 0x8000) && DragHandle % 2 == 0) {
    const LONG W = SavedRect.right - SavedRect.left, H = SavedRect.bottom - SavedRect.top;
    const LONG dx = delta.x;
    const int h = DragHandle;
    if (h % 8 == 0) delta = POINT{dx, h == 8 ? dx + W - H : dx + H - W};
    else if (h == 2) delta = POINT{dx, H - dx - W};
    else if (h == 6) delta = POINT{dx, W - dx - H};
    else delta = POINT{0, W - H};
  }
  TObject::AdjustDrag(delta);
  NeedsLayout = true;
}

void TCurvedText::Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TObject::Rotate90(left, top, right, bottom);
  NeedsLayout = true;
}

void TCurvedText::Save(TIO& io, bool defaultsOnly) {
  TText::Save(io, defaultsOnly);
  // Load reads these three values in the same order, so a change here needs the same change there.
  io.WriteSubStream(kCurvedStream, [&] {
    io.WriteInt(StartAngle, nullptr);
    io.WriteInt(TextAngle, nullptr);
    io.WriteBool(Direction, nullptr);
  });
}

void TCurvedText::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TText::Load(io, defaultsOnly, keepNames);
  // Set again after the base has loaded, so that the object stays a curved text whatever kind the
  // base part left.
  Kind = KindCurvedText;
  // The locals start from the present settings, so a value that the read does not touch stays as
  // it was.
  int start = StartAngle, sweep = TextAngle;
  bool direction = Direction;
  io.ReadSubStream(kCurvedStream, [&] {
    io.ReadInt(start);
    io.ReadInt(sweep);
    io.ReadBool(direction);
  });
  StartAngle = start;
  TextAngle = sweep;
  Direction = direction;
}

// Converts the point sizes to label units first and then to dots of the given scale, so one font
// serves both screen and printer. The negative height asks GDI for the character height without
// internal leading, and width 0 leaves the width to the font's own proportions. The font is
// upright; DrawTextOnPath turns it for each character.
LOGFONT TCurvedText::FontAt(const TXY& scale) const {
  LOGFONT f = Font;
  const TXY font = MakeScale(720);
  f.lfHeight = -ToDevice(scale, ToLogical(font, PtSizeY, false), false);
  f.lfWidth = PtSizeX == 0 ? 0 : ToDevice(scale, ToLogical(font, PtSizeX, true), true);
  f.lfEscapement = f.lfOrientation = 0;
  return f;
}

// Fills CharExtents with running widths in printer dots: entry i is the width of the text up to
// and including character i, so one advance is the difference of two neighbours. It measures
// CurveText, which must be set before. The extra element keeps the buffer valid for an empty text.
void TCurvedText::MeasureExtents() {
  MeasureDC measure(*this);
  measure.dc->SaveDC();
  measure.dc->SelectObject(TFont(FontAt(PrinterScaleOf())));
  const std::u16string text = CurveText.Wide();
  std::vector<INT> dx(text.size() + 1, 0);
  SIZE whole{};
  measure.dc->GetTextExtentExPointW(text, 0, nullptr, dx.data(), whole);
  measure.dc->RestoreDC();
  CharExtents.assign(dx.begin(), dx.end());
}

void TCurvedText::RecalcContents() {
  TText::RecalcContents();
  // The characters stand one by one on the arc, so no printer size list applies: both axes size
  // freely from a smallest box that still holds a readable arc.
  ResizeData.HLayout.Clear();
  ResizeData.VLayout.Clear();
  if (FontKind == SizeListFont) FontKind = ScalablePrinterFont;
  MeasureDC measure(*this);
  measure.dc->SaveDC();
  measure.dc->SelectObject(TFont(FontAt(PrinterScaleOf())));
  SIZE a{};
  measure.dc->GetTextExtentPointW(u"A", a);
  measure.dc->RestoreDC();
  // The step on both axes is three heights of an "A" in the printer font; a height of 40 dots
  // gives 120.
  ResizeData.HLayout.step = 3 * a.cy;
  ResizeData.VLayout.step = 3 * a.cy;
  ResizeData.HSizes.Recalc(ResizeData.HLayout, 2);
  ResizeData.VSizes.Recalc(ResizeData.VLayout, 2);
  NeedsLayout = true;
}

// The order matters: CurveText must be merged before MeasureExtents reads it, and NeedsLayout is
// cleared after RecalcContents, which sets it.
void TCurvedText::RecalcLayout() {
  RecalcContents();
  TText::RecalcLayout();
  // Drops a warning left from an earlier layout; a hidden object stays hidden.
  if (Status != StatusHidden) Status = StatusNormal;
  // The cast through unsigned char stops sign extension: a mask character 0xE9 becomes U+00E9, not
  // U+FFE9.
  CurveText = MergeMask(Contents, TKadroContents(ContentsMask), static_cast<char16_t>(static_cast<unsigned char>(MaskCharacter)));
  MeasureExtents();
  NeedsLayout = false;
  if (Group != nullptr && (Group->ViewState == ViewNormal || Group->ViewState == ViewSelected)) Group->RecalcLayout();
}

// Flattens the arc into PathPoints, in the units of the given rectangle, and returns the point
// count, which is zero or negative when there is no path. PlaceCharacters depends on this result,
// so it must run first.
int TCurvedText::BuildArcPath(TDC& dc, const RECT& r, int startAngle) {
  const int q = GetQuarterTurns();
  const int before = dc.SetArcDirection(Direction ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE);
  // Both directions begin at the same place: with StartAngle 0 and no quarter turn, a is 90
  // clockwise and 270 counterclockwise, and both point to the left end of the ellipse.
  int a = Direction ? startAngle + (90 * q + 270) : startAngle + (90 - 90 * q);
  if (a > 360) a -= 360;
  // A TextAngle of 360 with a at 90 gives 450 and wraps to 90. Start and end then coincide, which
  // GDI draws as the whole ellipse.
  int e = TextAngle + a;
  if (e > 360) e -= 360;
  const double cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  // The two points lie outside the ellipse. That is enough, because Arc uses them only as
  // directions from the centre.
  const double radius = std::max(r.right - r.left, r.bottom - r.top);
  const double sa = Direction ? a * kDegree : -a * kDegree, se = Direction ? e * kDegree : -e * kDegree;
  const POINT start{static_cast<LONG>(std::trunc(cx + radius * std::sin(sa))), static_cast<LONG>(std::trunc(cy + radius * std::cos(sa)))};
  const POINT end{static_cast<LONG>(std::trunc(cx + radius * std::sin(se))), static_cast<LONG>(std::trunc(cy + radius * std::cos(se)))};
  PathPoints.clear();
  PathCount = 0;
  dc.BeginPath();
  dc.Arc(r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
  dc.EndPath();
  dc.FlattenPath();
  // The first call only asks for the number of points; the second fills the buffers.
  const int n = dc.GetPath(nullptr, nullptr, 0);
  if (n >= 1) {
    PathPoints.resize(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    PathCount = dc.GetPath(PathPoints.data(), types.data(), n);
    PathPoints.resize(static_cast<size_t>(std::max(PathCount, 0)));
  }
  dc.AbortPath();
  dc.SetArcDirection(before);
  return PathCount;
}

// Walks the characters along PathPoints by their printer advances and returns position and turn of
// each in label units. Because the advances come from the printer font, the spacing on the screen
// follows the print. Fewer than three points, an empty text or missing extents give an empty
// result.
std::vector<TCurvedText::Placement> TCurvedText::PlaceCharacters(int32_t textHeight) const {
  std::vector<Placement> out;
  const std::u16string text = CurveText.Wide();
  const size_t n = text.size();
  if (PathCount < 3 || n == 0 || CharExtents.size() < n) return out;
  // The signed shift across the tangent. Either sign moves the reference point towards the inside
  // of the ellipse, matching the top or bottom alignment DrawTextOnPath selects.
  const double b = Direction ? -0.75 * textHeight : 0.75 * textHeight;
  // d[i] is the distance along the arc from its start to point i.
  std::vector<double> d(PathPoints.size(), 0.0);
  for (size_t i = 1; i < PathPoints.size(); ++i)
    d[i] = d[i - 1] + std::hypot(PathPoints[i].x - PathPoints[i - 1].x, PathPoints[i].y - PathPoints[i - 1].y);
  const TXY& printer = PrinterScaleOf();
  const double T = ToLogical(printer, CharExtents[n - 1], true) + static_cast<double>(n - 1) * SpacingX;
  double s = 0;
  // The free length goes before the text, or half of it when centred: an arc of 1000 and a text of
  // 400 start at 600 or 300. A text longer than the arc starts at 0.
  if (Justification == 3) s = std::max(0.0, std::trunc(d.back() - T));
  else if (Justification == 2) s = std::max(0.0, std::trunc((d.back() - T) / 2));
  size_t seg = 1;
  for (size_t j = 0; j < n; ++j) {
    // s advances by w / 2 to the character's middle and by w / 2 again at the end of the loop. The
    // halves are whole numbers, so from s = 300 a width of 101 gives a middle of 350 and ends at
    // 400.
    const int32_t w = ToLogical(printer, CharExtents[j] - (j > 0 ? CharExtents[j - 1] : 0), true) + SpacingX;
    const double m = std::trunc(s + w / 2);
    s = m;
    while (seg < d.size() && d[seg] < m) ++seg;
    // The middle lies beyond the end of the arc, so this character and the rest are left out.
    if (seg >= d.size()) break;
    const POINT p0 = PathPoints[seg - 1], p1 = PathPoints[seg];
    double x, y;
    // This branch also catches a first segment of length zero, for which the division below would
    // fail. Otherwise t is the share of the segment already passed: 350 between 300 and 400 gives
    // 0.5.
    if (m == d[seg]) {
      x = p1.x;
      y = p1.y;
    } else {
      const double t = (m - d[seg - 1]) / (d[seg] - d[seg - 1]);
      x = p0.x == p1.x ? p0.x : std::trunc(p0.x + (p1.x - p0.x) * t);
      y = p0.y == p1.y ? p0.y : std::trunc(p0.y + (p1.y - p0.y) * t);
    }
    double angle;
    if (p0.x == p1.x) angle = p1.y <= p0.y ? M_PI / 2 : 3 * M_PI / 2;
    else {
      // The y difference is reversed because y grows downwards; angles thus run counterclockwise
      // from 0 up to a full turn.
      angle = std::atan2(static_cast<double>(p0.y - p1.y), static_cast<double>(p1.x - p0.x));
      if (angle < 0) angle += 2 * M_PI;
    }
    // The reference point goes back half a character along the tangent and across it to the
    // baseline.
    const double back = -(w / 2);
    if (back < 0) MoveAlong(x, y, angle + M_PI, -back);
    else MoveAlong(x, y, angle, back);
    if (b < 0) MoveAlong(x, y, angle + M_PI / 2, -b);
    else if (b > 0) MoveAlong(x, y, angle - M_PI / 2, b);
    // GDI takes tenths of a degree. An angle of 300.5 is cut to 300, becomes -60 and then -600.
    // Anything that cuts to 0 gets 10, so no character has an escapement of 0.
    int degrees = static_cast<int>(std::trunc(angle * 180 / M_PI));
    if (degrees > 180) degrees -= 360;
    Placement p;
    p.at = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    p.angle = angle;
    p.escapement = degrees == 0 ? 10 : degrees * 10;
    p.ch = text[j];
    out.push_back(p);
    s += w / 2;
  }
  return out;
}

void TCurvedText::DrawTextOnPath(TDC& dc, const TXY& scale, POINT origin) {
  const std::u16string text = CurveText.Wide();
  if (PathCount == 0 || text.empty()) return;
  // Counterclockwise text hangs from its top edge and clockwise text stands on its bottom edge;
  // the sign of the shift in PlaceCharacters depends on this pairing.
  const UINT alignBefore = dc.SetTextAlign(Direction ? TA_TOP : TA_BOTTOM);
  const LOGFONT base = FontAt(scale);
  dc.SelectObject(TFont(base));
  SIZE size{};
  dc.GetTextExtentPointW(text, size);
  dc.RestoreFont();
  const int32_t height = ToLogical(scale, size.cy, false);
  // The turned character cells overlap, so an opaque background would paint over neighbours.
  const int modeBefore = dc.SetBkMode(TRANSPARENT);
  for (const Placement& p : PlaceCharacters(height)) {
    LOGFONT f = base;
    f.lfEscapement = f.lfOrientation = p.escapement;
    f.lfOutPrecision = 7;
    dc.SelectObject(TFont(f));
    const POINT at = ToDevicePoint(scale, p.at.x, p.at.y);
    dc.ExtTextOutW(at.x - origin.x, at.y - origin.y, 0, nullptr, std::u16string(1, p.ch));
    dc.RestoreFont();
  }
  dc.SetBkMode(modeBefore);
  dc.SetTextAlign(alignBefore);
}

void TCurvedText::Paint(TDC& dc, const RECT& clip) {
  if (Label == nullptr) return;
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  const POINT origin = Label->GetOrigin();
  const RECT device = ToDeviceRect(scale, Rect);
  dc.SaveDC();
  dc.IntersectClipRect(device.left - origin.x - 1, device.top - origin.y - 1, device.right - origin.x + 1,
                       device.bottom - origin.y + 1);
  if (CharExtents.empty() && !CurveText.IsEmpty()) MeasureExtents();
  // During a copy to the clipboard the arc is not rebuilt, and the characters stand on the points
  // left by the last BuildArcPath.
  if (!Label->IsCopyingToClipboard()) {
    dc.SelectObject(TFont(FontAt(scale)));
    SIZE size{};
    dc.GetTextExtentPointW(CurveText.Wide().empty() ? u"A" : CurveText.Wide(), size);
    dc.RestoreFont();
    // The ellipse is inset by half the text height on each side: a box 1000 wide with a height of
    // 100 gives an ellipse 900 wide.
    const int32_t half = ToLogical(scale, size.cy, false) / 2;
    const RECT ellipse{Rect.left + half, Rect.top + half, Rect.right - half, Rect.bottom - half};
    if (ViewState == ViewSelected || ViewState == ViewMoving || ViewState == ViewResizing) {
      const RECT guide = ToDeviceRect(scale, ellipse);
      dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_DASH));
      dc.SelectStockObject(NULL_BRUSH);
      dc.Ellipse(guide.left - origin.x, guide.top - origin.y, guide.right - origin.x, guide.bottom - origin.y);
      dc.RestorePen();
      dc.RestoreBrush();
    }
    // The arc is flattened in label units on a recording device with fixed values, so its points
    // do not depend on the dots of the view.
    TRecordingDC flat(TDeviceCaps::Printer(8, 8, 254, 254));
    BuildArcPath(flat, ellipse, StartAngle);
  }
  const COLORREF before = dc.SetTextColor(GetDrawColor());
  if (!PathMode) {
    DrawTextOnPath(dc, scale, origin);
  } else {
    // Text drawn between BeginPath and EndPath is collected as outlines instead of being painted;
    // the outlines are then drawn with a pen on the real device.
    TMemoryDC memory(dc);
    if (memory.BeginPath()) {
      DrawTextOnPath(memory, scale, origin);
      if (memory.EndPath()) {
        const int n = memory.GetPath(nullptr, nullptr, 0);
        if (n > 0) {
          std::vector<POINT> points(static_cast<size_t>(n));
          std::vector<BYTE> types(static_cast<size_t>(n));
          if (memory.GetPath(points.data(), types.data(), n) == n) {
            dc.SelectObject(TPen(Color, 2, PS_SOLID));
            DrawPolyPath(dc, points.data(), types.data(), n);
            dc.RestorePen();
          }
        }
      }
    }
  }
  dc.SetTextColor(before);
  dc.RestoreDC();
  // Called after RestoreDC, so the clipping set above no longer applies to what the base paints.
  TObject::Paint(dc, clip);
}

void TCurvedText::PaintOutline(TDC& dc, const RECT& clip) {
  // PathMode is on only for this one call and only during a print; it is reset so that a later
  // Paint fills the characters again.
  PathMode = IsRunPrinting();
  Paint(dc, clip);
  PathMode = false;
}

// Returns true when there is a hint, the base's own coming first. It rebuilds PathPoints from the
// printer font's height and compares the arc's length with the text's.
bool TCurvedText::UpdateHint() {
  if (TObject::UpdateHint()) return true;
  // The empty text must leave here, since n - 1 below would wrap around for n = 0.
  if (CurveText.IsEmpty()) return false;
  if (CharExtents.size() < CurveText.Wide().size()) MeasureExtents();
  const TXY& printer = PrinterScaleOf();
  MeasureDC measure(*this);
  measure.dc->SaveDC();
  measure.dc->SelectObject(TFont(FontAt(printer)));
  SIZE size{};
  measure.dc->GetTextExtentPointW(CurveText.Wide(), size);
  measure.dc->RestoreDC();
  const int32_t half = ToLogical(printer, size.cy, false) / 2;
  const RECT ellipse{Rect.left + half, Rect.top + half, Rect.right - half, Rect.bottom - half};
  TRecordingDC flat(TDeviceCaps::Printer(8, 8, 254, 254));
  BuildArcPath(flat, ellipse, StartAngle);
  double length = 0;
  for (size_t i = 1; i < PathPoints.size(); ++i)
    length += std::hypot(PathPoints[i].x - PathPoints[i - 1].x, PathPoints[i].y - PathPoints[i - 1].y);
  const size_t n = CurveText.Wide().size();
  // Eleven characters of 980 units together with a SpacingX of 3 need 1010, which is too long for
  // an arc of 1000.
  const double text = ToLogical(printer, size.cx, true) + static_cast<double>(n - 1) * SpacingX;
  if (length - text < 0) {
    HintText = LoadResString(kCurvedTooLongMessage);
    return true;
  }
  return false;
}

bool TCurvedText::SetContents(const TKadroContents& text, int valueNumber, int slot) {
  bool ok = TText::SetContents(text, valueNumber, slot);
  if (ok && Status != StatusHidden && UpdateHint()) Status = StatusWarning;
  // The hint's text is compared because the base can raise other hints; those leave a warning but
  // do not turn the result into a refusal. Only a text too long for the arc adds an error entry
  // and returns false.
  if (Status == StatusWarning && HintText == LoadResString(kCurvedTooLongMessage)) {
    ExtKadroError().AddEntry(kCurvedTooLongMessage, TKadroContents(""));
    ok = false;
  }
  return ok;
}
