/*
 * Implements rectangles, lines, inverse boxes and ellipses in one class, told apart by Kind.
 * Rotation holds quarter turns 0 to 3, but degrees once a line has a free angle, so the mode is
 * switched through SetFreeAngle, which converts it. Turning and accepted drags end in
 * RecalcLayout, which derives thickness, or a free line's length and angle, from Rect. Measures
 * exist twice, as logical integers and as TUnit values, and Load and Save must handle both in the
 * same order.
 */
#include "objects/TRectangle.h"

#include <algorithm>
#include <cmath>

#include "services/StringResources.h"
#include "variables/TLabelCore.h"
#include "objects/LogicalBounds.h"
#include "objects/TGroup.h"
#include "platform/print/RecordBytes.h"
#include "services/TIO.h"
#include "objects/TObjectDefaults.h"
#include "services/MessageIds.h"

namespace {

// Load and Save share these two numbers; they are part of the stored format.
constexpr int kShapeStream = 11;
constexpr int kFreeAngleStream = 43;

int LabelUnit(const TLabelCore* label) { return label ? label->GetUnit() : UnitMm; }
int ResX(const TLabelCore* label) { return label ? label->GetResX() : 0; }
int ResY(const TLabelCore* label) { return label ? label->GetResY() : 0; }

// Right and bottom edges are exclusive: spans 0 to 5 and 5 to 6 only touch and do not overlap.
bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

TRectangle::TRectangle(TLabelCore* label, uint32_t id) : TObject(label, id) {
  Kind = KindRectangle;
  RotateFlag = 7;
  TurnedOnDrag = false;
  ThicknessX = ThicknessY = PenWidth = 100;
  MakeDefaultName(nullptr, false, nullptr);
  LastFreeLineRect = RECT{};
}

TRectangle::TRectangle(TLabelCore* label, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool line,
                       bool inverse, bool ellipse)
    : TObject(label, id, x, y, width, height) {
  // If several flags are set, line wins over inverse and inverse over ellipse; with none the shape
  // is a rectangle.
  Kind = line ? KindLine : inverse ? KindInverseBox : ellipse ? KindEllipse : KindRectangle;
  RotateFlag = 7;
  InitShape();
  MakeDefaultName(nullptr, false, nullptr);
  // RotateFlag is already 7, so this only clears FreeAngle and leaves Rotation alone.
  SetFreeAngle(false);
}

TRectangle::TRectangle(const TRectangle& o)
    : TObject(o),
      ThicknessX(o.ThicknessX),
      ThicknessY(o.ThicknessY),
      PenWidth(o.PenWidth),
      Radius(o.Radius),
      ThicknessXUnit(o.ThicknessXUnit),
      ThicknessYUnit(o.ThicknessYUnit),
      PenWidthUnit(o.PenWidthUnit),
      RadiusUnit(o.RadiusUnit),
      LineStyle(o.LineStyle),
      FillStyle(o.FillStyle),
      IsRounded(o.IsRounded),
      FillColor(o.FillColor),
      ClearArea(o.ClearArea),
      PrintAsGraphics(o.PrintAsGraphics) {
  // The drag state belongs to one drag of the original.
  TurnedOnDrag = false;
  SetFreeAngle(o.FreeAngle);
}

void TRectangle::InitShape() {
  TurnedOnDrag = false;
  ThicknessX = ThicknessY = PenWidth = 100;
  Radius = 0;
  LineStyle = 1;
  FillStyle = 0;
  IsRounded = false;
  FillColor = RGB(0, 0, 0);
  ClearArea = false;
  PrintAsGraphics = false;
  LastFreeLineRect = RECT{};
}

// --- units ------------------------------------------------------------------------------------

void TRectangle::SetupUnits() {
  TObject::SetupUnits();
  const int unit = LabelUnit(Label);
  // ThicknessY alone uses the vertical resolution; pen width and radius go by the horizontal one.
  // The two resolution methods below keep the same pairing.
  ThicknessXUnit.Setup(unit, ThicknessX, ResX(Label));
  ThicknessYUnit.Setup(unit, ThicknessY, ResY(Label));
  PenWidthUnit.Setup(unit, PenWidth, ResX(Label));
  RadiusUnit.Setup(unit, Radius, ResX(Label));
}

void TRectangle::ConvertUnits(int unit) {
  TObject::ConvertUnits(unit);
  for (TUnit* u : {&ThicknessXUnit, &ThicknessYUnit, &PenWidthUnit, &RadiusUnit}) u->ConvertTo(unit);
}

void TRectangle::ResetUnitResolution() {
  TObject::ResetUnitResolution();
  ThicknessXUnit.SetRes(ResX(Label));
  ThicknessYUnit.SetRes(ResY(Label));
  PenWidthUnit.SetRes(ResX(Label));
  RadiusUnit.SetRes(ResX(Label));
}

void TRectangle::ChangeUnitResolution() {
  TObject::ChangeUnitResolution();
  ThicknessXUnit.ChangeRes(ResX(Label));
  ThicknessYUnit.ChangeRes(ResY(Label));
  PenWidthUnit.ChangeRes(ResX(Label));
  RadiusUnit.ChangeRes(ResX(Label));
}

// --- free-angle lines -------------------------------------------------------------------------

void TRectangle::SetFreeAngle(bool on) {
  FreeAngle = on;
  const uint8_t flag = on ? 255 : 7;
  // RotateFlag also records which unit Rotation is in. An equal flag means it is converted
  // already, and going on would convert it twice.
  if (flag == RotateFlag) return;
  RotateFlag = flag;
  if (!on) {
    const int a = Rotation;
    // Degrees snap to the nearest quarter: 44 gives 0, 45 gives 1, and from 315 on the turn wraps
    // back to 0.
    Rotation = a <= 44 ? 0 : a <= 134 ? 1 : a <= 224 ? 2 : a <= 314 ? 3 : 0;
  } else if (Rotation <= 3) {
    // Values above 3 count as degrees already, so a loaded 45 stays 45 while quarter 2 becomes
    // 180.
    Rotation *= 90;
  }
}

void TRectangle::SetQuadrantFromDegrees() {
  const int a = Rotation;
  // A multiple of 90 belongs to the quarter that ends with it: 90 gives 0, 91 and 180 give 1, 360
  // gives 3.
  RotationTarget = a >= 91 && a <= 180 ? 1 : a >= 181 && a <= 270 ? 2 : a >= 271 && a <= 360 ? 3 : 0;
}

long double TRectangle::FreeLineAngle(const RECT& r) const {
  // Finds the tilt, in radians from 0 to a right angle, at which a bar of thickness t fills the
  // box. Any side or thickness below 1 gives -1, which callers take as no solution.
  const long double t = ThicknessY, W = r.right - r.left, H = r.bottom - r.top;
  if (t < 1 || W < 1 || H < 1) return -1;
  const long double D = std::max(W, H), E = std::min(W, H);
  const bool swapped = W < H;
  const long double delta = 162 * t * t * t * E * D * D - 162 * t * t * t * t * D * D + 36 * E * E * D * D * D * D -
                            180 * E * t * D * D * D * D + 117 * t * t * D * D * D * D + 16 * D * D * D * D * D * D;
  // The square root of delta is needed below, so a negative value has no real answer.
  if (delta < 0) return -1;
  const int q = Quarter();
  const bool even = q % 2 == 0;
  const long double halfPi = std::acos(-1.0L) / 2;
  // A side no longer than the thickness leaves no room for a tilt, so the line is flat or upright.
  // Odd quarters measure from the other axis, which swaps the two answers.
  if (W <= t && even) return halfPi;
  if (H <= t && even) return 0;
  if (W <= t && !even) return 0;
  if (H <= t && !even) return halfPi;
  if (W == H) return halfPi / 2;
  // The closed-form root of a cubic approximates the angle against the longer side. A box 100 by
  // 50 with t = 1 gives x of about 0.46, or 26 degrees.
  const long double S = 2 * std::sqrt(delta) - 27 * t * t * t - 12 * E * D * D + 30 * t * D * D;
  const long double C = std::cbrt(S);
  const long double x = -(9 * t * t - 4 * D * D - 3 * t * C + C * C) / (2 * D * C);
  // x counts from the longer side; it is mirrored when the quarter measures from the shorter one.
  return (swapped && even) || (!swapped && !even) ? halfPi - x : x;
}

int32_t TRectangle::FreeLineLength(const RECT& r, int32_t& degrees) const {
  const long W = r.right - r.left, H = r.bottom - r.top;
  // An empty box keeps the stored length and leaves degrees untouched.
  if (W < 1 || H < 1) return ThicknessX;
  const long double theta = FreeLineAngle(r);
  if (theta < 0) return -1;
  const int q = Quarter();
  // Rounded to whole degrees, then moved into its quarter: 26 in quarter 2 becomes 206.
  degrees = static_cast<int32_t>(std::floor(theta * 180 / std::acos(-1.0L) + 0.5L)) + 90 * (q % 4);
  const long d = q % 2 ? H : W;
  // At right angles the length is simply a side of the box, which avoids dividing by a cosine near
  // zero.
  if (degrees == 0 || degrees == 180 || degrees == 360) return W;
  if (degrees == 90 || degrees == 270) return H;
  const long double cosT = std::cos(theta);
  if (cosT == 0) return H;
  // The box side is length times cosine plus thickness times sine, solved here for the length: 100
  // by 50 with thickness 1 gives 111.
  return static_cast<int32_t>((d - std::sin(theta) * ThicknessY) / cosT);
}

// --- layout, turning, dragging ----------------------------------------------------------------

void TRectangle::TurnLineByShape() {
  const int q = Quarter();
  if ((q % 2 == 0 && Height() > Width()) || (q % 2 == 1 && Width() > Height())) Rotation = (Rotation + 1) % 4;
}

bool TRectangle::InverseUnsupported() const {
  return IsInverseKind() && kadro::platform::GetI16(Caps(), DriverShapeCaps::Level) == 0;
}

void TRectangle::RecalcContents() {
  const auto caps = Caps();
  using kadro::platform::GetI16;
  ResizeData.UnitKind = 2;
  ResizeData.KeepProportionsAtCorners = false;
  ResizeData.AxesFollowRotation = false;
  if (IsLineKind() && FreeAngle) {
    // A free line's resize step is its thickness in printer dots on both axes, and the driver's
    // shape limits are not consulted.
    const int dots = Label ? ::ToDevice(Label->PrinterScale, ThicknessY, true) : 1;
    ResizeData.HLayout.step = ResizeData.VLayout.step = dots;
    return;
  }
  ResizeData.HLayout.step = GetI16(caps, DriverShapeCaps::MinWidth);
  ResizeData.VLayout.step = GetI16(caps, DriverShapeCaps::MinHeight);
  if (IsInverseKind()) {
    ResizeData.HLayout.extent = GetI16(caps, DriverShapeCaps::MaxWidth);
    ResizeData.VLayout.extent = GetI16(caps, DriverShapeCaps::MaxHeight);
  }
}

void TRectangle::RecalcLayout() {
  if (IsLineKind() && !FreeAngle) {
    // The quarter must match the box before the base class lays the object out.
    TurnLineByShape();
    RotationTarget = Rotation;
  }
  RecalcContents();
  TObject::RecalcLayout();
  if ((IsLineKind() && !FreeAngle) || IsInverseKind()) {
    // For these kinds the thickness follows from the box on every layout, overwriting any value
    // set before; a width of 101 gives 50.
    ThicknessX = Width() / 2;
    ThicknessY = Height() / 2;
  }
  if (InverseUnsupported() && Status != StatusHidden) {
    Status = StatusWarning;
    HintText = LoadResString(Msg::PrinterCannotPrintInverseObjects);
  }
  // Length and angle are taken from the box only while the line or its group is being resized. At
  // other times the stored values stand, so repeated rounding cannot shift them.
  if (IsLineKind() && FreeAngle && (ViewState == ViewResizing || (Group != nullptr && Group->ViewState == ViewResizing))) {
    int32_t degrees = Rotation;
    const int32_t length = FreeLineLength(Rect, degrees);
    if (length > 0) {
      ThicknessX = length;
      Rotation = degrees;
    }
  }
}

void TRectangle::Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TObject::Rotate90(left, top, right, bottom);
  if (!(IsLineKind() && FreeAngle)) {
    // Values and units swap together, or the two forms of a thickness would disagree after the
    // turn.
    std::swap(ThicknessX, ThicknessY);
    std::swap(ThicknessXUnit, ThicknessYUnit);
    // A quarter turn exchanges 4 with 8 and 16 with 32; the else chain keeps a style from being
    // changed straight back.
    if (FillStyle == 4) FillStyle = 8;
    else if (FillStyle == 8) FillStyle = 4;
    else if (FillStyle == 16) FillStyle = 32;
    else if (FillStyle == 32) FillStyle = 16;
  }
  RecalcLayout();
}

void TRectangle::AdjustDrag(POINT& delta) {
  const int handle = DragHandle;
  // A line dragged across its length turns.
  if (IsLineKind() && !FreeAngle && handle % 2 == 1) {
    const RECT start = SavedRect;
    const RECT moved{start.left, start.top, start.right + delta.x, start.bottom + delta.y};
    const long mw = moved.right - moved.left, mh = moved.bottom - moved.top;
    const long sw = start.right - start.left, sh = start.bottom - start.top;
    const int q = Quarter();
    // A flat line turns only when handle 5 makes it taller than both its new width and its old
    // height. From 100 by 10, a delta of 0, 100 gives 100 by 110 and turns it.
    const bool turns = (q % 2 == 0 && mh > mw && mh > sh && handle == 5) || (q % 2 == 1 && mw > mh && mw > sw && handle == 7);
    if (turns) {
      TurnedOnDrag = !TurnedOnDrag;
      // The origin is recorded on the turn away only; turning back clears the flag, and with it
      // the correction below.
      if (TurnedOnDrag) TurnOriginRect = start;
      Rect = start;
      Rotate90(start.left, start.top, start.right, start.bottom);
      // The rest of the drag starts from the turned box, with the handle that now pulls its
      // length.
      SavedRect = Rect;
      DragHandle = handle == 5 ? 7 : 5;
    }
  }
  // Shift keeps ellipses, rectangles and inverse boxes square at the corners.
  if (!IsLineKind() && Label != nullptr && Label->ShiftHeld && DragHandle % 2 == 0) {
    // Each corner case solves for the delta.y that makes height equal width. From 100 by 60 with
    // handle 8 and delta.x = 20, delta.y becomes 60 and the result is 120 by 120.
    const long ws = SavedRect.right - SavedRect.left, hs = SavedRect.bottom - SavedRect.top;
    switch (DragHandle) {
      case 0: delta.y = static_cast<LONG>(delta.x + hs - ws); break;
      case 8: delta.y = static_cast<LONG>(delta.x + ws - hs); break;
      case 2: delta.y = static_cast<LONG>(hs - ws - delta.x); break;
      case 6: delta.y = static_cast<LONG>(ws - delta.x - hs); break;
      case 4: delta.x = 0, delta.y = static_cast<LONG>(ws - hs); break;
      default: break;
    }
  }
  // While turned, the delta counts from the turned rectangle.
  POINT shift{0, 0};
  if (TurnedOnDrag) {
    // If 100 by 10 became 10 by 100, shift is -90, 90. A delta of 0, 100 then counts as 90, 10 and
    // reaches the same 100 by 110.
    shift.x = (SavedRect.right - SavedRect.left) - (TurnOriginRect.right - TurnOriginRect.left);
    shift.y = (SavedRect.bottom - SavedRect.top) - (TurnOriginRect.bottom - TurnOriginRect.top);
    delta.x -= shift.x;
    delta.y -= shift.y;
  }
  const RECT before = Rect;
  TObject::AdjustDrag(delta);
  // The base class may have changed delta, so the shift is added back to return it in the caller's
  // terms.
  delta.x += shift.x;
  delta.y += shift.y;
  // Smallest sizes.
  if (IsLineKind() && FreeAngle) {
    int32_t degrees = Rotation;
    // A box that no line of this thickness can fill is replaced by the last one that worked.
    if (FreeLineLength(Rect, degrees) < 0) Rect = LastFreeLineRect;
    else {
      LastFreeLineRect = Rect;
      RecalcLayout();
    }
  } else if ((IsEllipseKind() && (Width() < 2 * PenWidth || Height() < 2 * PenWidth)) ||
             (IsRectangleKind() && (Width() < 2 * ThicknessY || Height() < 2 * ThicknessX))) {
    // Undone when a side is too short for two pen widths or two borders. ThicknessY counts against
    // the width and ThicknessX against the height, so a ThicknessY of 100 needs a width of 200.
    Rect = before;
    delta = POINT{0, 0};
  } else {
    RecalcLayout();
  }
  // Lines and ellipses print natively whenever the driver takes them.
  if (IsLineKind() && FreeAngle) PrintAsGraphics = true;
  else if (IsLineKind() || IsEllipseKind()) PrintAsGraphics = !NativeTestOf(false);
}

bool TRectangle::AcceptsHit(POINT point) {
  if (Group != nullptr) return false;
  // Only an unfilled rectangle is tested by its border; the other shapes accept the point as it
  // is.
  if (!IsRectangleKind() || FillStyle != 0) return true;
  // Three screen pixels of tolerance in label units, so the margin follows the view's scale;
  // without a label it is 3 units.
  const int px = Label ? ToLogical(Label->ScreenScale, 3, true) : 3;
  const int py = Label ? ToLogical(Label->ScreenScale, 3, false) : 3;
  const RECT area{point.x, point.y, point.x + 1, point.y + 1};
  const RECT& r = Rect;
  // The tolerance widens each border inwards only. With left 0, ThicknessY 100 and px 20, the left
  // strip takes x from 0 to 119.
  const RECT strips[4] = {
      {r.left, r.top, r.left + ThicknessY + px, r.bottom},
      {r.right - ThicknessY - px, r.top + ThicknessX, r.right, r.bottom},
      {r.left + ThicknessY, r.top, r.right, r.top + ThicknessX + py},
      {r.left + ThicknessY, r.bottom - ThicknessX - py, r.right - ThicknessY, r.bottom},
  };
  return std::any_of(std::begin(strips), std::end(strips), [&](const RECT& s) { return Overlaps(area, s); });
}

// --- status, defaults, record ----------------------------------------------------------------

void TRectangle::GetStatusText(std::string& text) {
  const unsigned id = IsLineKind() ? 7615 : IsInverseKind() ? 7616 : IsEllipseKind() ? 7623 : 7612;
  text = LoadResString(id);
  if (Status == StatusWarning) text += " / " + LoadResString(Msg::Warning) + ": " + HintText;
  else if (Status == StatusHidden) text += " / " + LoadResString(Msg::Hidden);
}

bool TRectangle::UpdateHint() { return TObject::UpdateHint() || InverseUnsupported(); }

std::string TRectangle::GetDefaultsFileName() {
  switch (Kind) {
    case KindRectangle: case KindLine: case KindInverseBox: case KindEllipse:
      return FindObjectKind(Kind)->DefaultsFile;
    default:
      return {};
  }
}

HGLOBAL TRectangle::GetDefaultsBlock(bool create) {
  switch (Kind) {
    case KindRectangle: case KindLine: case KindInverseBox: case KindEllipse:
      return GetKindDefaultsBlock(Kind, create);
    default:
      return 0;
  }
}

void TRectangle::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TObject::Load(io, defaultsOnly, keepNames);
  long tx = ThicknessX, ty = ThicknessY;
  io.ReadLong(tx);
  io.ReadLong(ty);
  ThicknessX = BoundedLogical(tx);
  ThicknessY = BoundedLogical(ty);
  const int unit = LabelUnit(Label);
  // Without a label the version counts as 29, so the double values are read. Save makes the same
  // cut, and both must change together or later reads go out of step.
  if ((Label ? Label->GetVersion() : 29) >= 12) {
    double vx = 0, vy = 0;
    io.ReadDouble(vx);
    io.ReadDouble(vy);
    ThicknessXUnit = TUnit(unit, vx, ResX(Label));
    ThicknessYUnit = TUnit(unit, vy, ResY(Label));
  } else {
    ThicknessXUnit.Setup(unit, ThicknessX, ResX(Label));
    ThicknessYUnit.Setup(unit, ThicknessY, ResY(Label));
  }
  if (defaultsOnly) {
    // Defaults give the box its thin side from the thickness just read: the width in odd quarters,
    // the height in even ones.
    if (Quarter() % 2) Rect.right = Rect.left + ThicknessY;
    else Rect.bottom = Rect.top + ThicknessX;
  }
  // Older files end before the shape's own settings: they take the defaults.
  int32_t pen = 0, radius = 0;
  uint32_t line = 1, fill = 0;
  bool rounded = false, clear = false, graphics = false;
  COLORREF colour = RGB(0, 0, 0);
  double penValue = 0, radiusValue = 0;
  // Read into locals first, so a sub-stream that ends early leaves no half-loaded shape behind.
  const bool whole = io.ReadSubStream(kShapeStream, [&] {
    long v = 0;
    io.ReadLong(v);
    pen = BoundedLogical(v);
    io.ReadDouble(penValue);
    io.ReadLong(v);
    radius = BoundedLogical(v);
    io.ReadDouble(radiusValue);
    if (!defaultsOnly) {
      int l = 1, f = 0;
      io.ReadInt(l);
      io.ReadInt(f);
      line = static_cast<uint32_t>(l);
      fill = static_cast<uint32_t>(f);
    } else {
      // Defaults store neither style, so the current ones are kept.
      line = LineStyle;
      fill = FillStyle;
    }
    io.ReadBool(rounded);
    uint8_t bytes[4] = {};
    io.ReadBytes(bytes, 4);
    // Lowest byte first, whatever the machine's byte order. The cast keeps a top byte above 127
    // from overflowing a signed int.
    colour = static_cast<COLORREF>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    io.ReadBool(clear);
    io.ReadBool(graphics);
  });
  if (whole) {
    PenWidth = pen;
    Radius = radius;
    PenWidthUnit = TUnit(unit, penValue, ResX(Label));
    RadiusUnit = TUnit(unit, radiusValue, ResX(Label));
    LineStyle = line;
    FillStyle = fill;
    IsRounded = rounded;
    FillColor = colour;
    ClearArea = clear;
    PrintAsGraphics = graphics;
  } else {
    // The pen width falls back to 0 here, not to the 100 a new shape starts with.
    PenWidth = Radius = 0;
    PenWidthUnit.Setup(unit, 0, ResX(Label));
    RadiusUnit.Setup(unit, 0, ResX(Label));
    LineStyle = 1;
    FillStyle = 0;
    IsRounded = false;
    FillColor = RGB(0, 0, 0);
    ClearArea = PrintAsGraphics = false;
  }
  bool free = false;
  // A failed read may already have set free, so it is cleared again.
  if (!io.ReadSubStream(kFreeAngleStream, [&] { io.ReadBool(free); })) free = false;
  SetFreeAngle(free);
  if (IsLineKind()) {
    // SetFreeAngle has settled the unit of Rotation by now, so each branch can read it as degrees
    // or as quarters.
    if (FreeAngle) SetQuadrantFromDegrees();
    else TurnLineByShape();
  }
}

void TRectangle::Save(TIO& io, bool defaultsOnly) {
  TObject::Save(io, defaultsOnly);
  io.WriteLong(ThicknessX, nullptr);
  io.WriteLong(ThicknessY, nullptr);
  if ((Label ? Label->GetVersion() : 29) > 11) {
    io.WriteDouble(ThicknessXUnit.GetValue(), nullptr);
    io.WriteDouble(ThicknessYUnit.GetValue(), nullptr);
  }
  io.WriteSubStream(kShapeStream, [&] {
    io.WriteLong(PenWidth, nullptr);
    io.WriteDouble(PenWidthUnit.GetValue(), nullptr);
    io.WriteLong(Radius, nullptr);
    io.WriteDouble(RadiusUnit.GetValue(), nullptr);
    // Skipped for defaults exactly as Load skips them, or the fields that follow would be misread.
    if (!defaultsOnly) {
      io.WriteInt(static_cast<int>(LineStyle), nullptr);
      io.WriteInt(static_cast<int>(FillStyle), nullptr);
    }
    io.WriteBool(IsRounded, nullptr);
    const COLORREF c = FillColor;
    const uint8_t bytes[4] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                              static_cast<uint8_t>(c >> 24)};
    io.WriteBytes(bytes, 4, nullptr);
    io.WriteBool(ClearArea, nullptr);
    io.WriteBool(PrintAsGraphics, nullptr);
  });
  io.WriteSubStream(kFreeAngleStream, [&] { io.WriteBool(FreeAngle, nullptr); });
}
