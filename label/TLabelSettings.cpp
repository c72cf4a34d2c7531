#include "variables/TLabelSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "label/TLabel.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/Printers.h"

std::string FormatUnitValue(int unit, double value) {
  const char* format = "%.2f";
  if (unit == UnitIn) format = "%.3f";
  else if (unit == UnitDot) format = "%.0f";
  else if (unit == UnitMm) format = "%.1f";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

TLabelSettings::TLabelSettings() = default;
TLabelSettings::~TLabelSettings() = default;

TAutoObject* TLabelSettings::GetAutomationObject() { return nullptr; }

void TLabelSettings::Assign(const TLabelSettings& o) {
  if (this == &o) return;
  // Every member is a value (the guide lines and revisions are vectors of their own), so the
  // member-wise copy is deep; only the owner stays.
  TLabel* owner = Owner;
  *this = o;
  Owner = owner;
}

long TLabelSettings::RightMargin() const {
  const long m = PhysPageSizeX - LabelSizeX * WebX - (WebX - 1) * GapX - LabelOffsetX;
  return std::max(m, 0L);
}

long TLabelSettings::BottomMargin() const {
  const long m = PhysPageSizeY - LabelSizeY * WebY - (WebY - 1) * GapY - LabelOffsetY;
  return std::max(m, 0L);
}

void TLabelSettings::SetupUnitValues(TLabel* label) {
  const int unit = LabelDimensionsUnit;
  const int rx = label ? label->PrinterScale.dpiX : 0;
  const int ry = label ? label->PrinterScale.dpiY : 0;
  ULabelSizeX.Setup(unit, LabelSizeX, rx);
  ULabelSizeY.Setup(unit, LabelSizeY, ry);
  ULabelOffsetX.Setup(unit, LabelOffsetX, rx);
  ULabelOffsetY.Setup(unit, LabelOffsetY, ry);
  ULabelOffsetR.Setup(unit, RightMargin(), rx);
  ULabelOffsetB.Setup(unit, BottomMargin(), ry);
  UGapX.Setup(unit, GapX, rx);
  UGapY.Setup(unit, GapY, ry);
  UPaperSizeX.Setup(unit, PaperSizeX, rx);
  UPaperSizeY.Setup(unit, PaperSizeY, ry);
  URadiusX.Setup(unit, RadiusX / 2, rx);
  URadiusY.Setup(unit, RadiusY / 2, ry);
  UOverlap.Setup(unit, Overlap, ry);
  UVariableSizingMargin.Setup(unit, VariableSizingMargin, ry);
  for (TGuideLine& g : GuideLines) g.SetupUnit(unit, rx);
}

void TLabelSettings::ReadUnitValues() {
  LabelSizeX = ULabelSizeX.GetIntValue();
  LabelSizeY = ULabelSizeY.GetIntValue();
  LabelOffsetX = ULabelOffsetX.GetIntValue();
  LabelOffsetY = ULabelOffsetY.GetIntValue();
  GapX = UGapX.GetIntValue();
  GapY = UGapY.GetIntValue();
  PaperSizeX = UPaperSizeX.GetIntValue();
  PaperSizeY = UPaperSizeY.GetIntValue();
  RadiusX = URadiusX.GetIntValue() * 2;
  RadiusY = URadiusY.GetIntValue() * 2;
  Overlap = UOverlap.GetIntValue();
  VariableSizingMargin = UVariableSizingMargin.GetIntValue();
  for (TGuideLine& g : GuideLines) {
    const long v = g.Position.GetIntValue();
    if (g.Horizontal) {
      g.y = static_cast<int32_t>(v);
      g.x = 0;
    } else {
      g.x = static_cast<int32_t>(v);
      g.y = 0;
    }
  }
}

void TLabelSettings::SaveLabelOffset() {
  OffsetSaved = true;
  SavedOffsetX = LabelOffsetX;
  SavedOffsetY = LabelOffsetY;
}

void TLabelSettings::RestoreLabelOffset() {
  if (!OffsetSaved) return;
  OffsetSaved = false;
  LabelOffsetX = SavedOffsetX;
  LabelOffsetY = SavedOffsetY;
}

void TLabelSettings::MirrorLabelOffsetX() { LabelOffsetX = RightMargin(); }

bool TLabelSettings::IsAcrossReversed() const {
  if (PlaneCount == 2 && !Plane2 && !Plane3 && CurrentPlane == 2) return true;
  return TwoSided && CurrentSide == 1;
}

void TLabelSettings::GetSheetOrder(int start[2], int end[2], int step[2]) const {
  // A count not worked out yet ("as many as the page takes") walks one position, never past the
  // end of the numbers.
  const int A = std::max(1, WebX), D = std::max(1, WebY);
  struct Order { int s0, s1, e0, e1, t0, t1; };
  const Order normal[8] = {
      {0, 0, A, D, 1, 1},          {0, 0, D, A, 1, 1},
      {A - 1, 0, -1, D, -1, 1},    {0, A - 1, D, -1, 1, -1},
      {0, D - 1, A, -1, 1, -1},    {D - 1, 0, -1, A, -1, 1},
      {A - 1, D - 1, -1, -1, -1, -1}, {D - 1, A - 1, -1, -1, -1, -1},
  };
  const Order reversed[8] = {
      {A - 1, 0, -1, D, -1, 1},    {0, A - 1, D, -1, 1, -1},
      {0, 0, A, D, 1, 1},          {0, 0, D, A, 1, 1},
      {A - 1, D - 1, -1, -1, -1, -1}, {D - 1, A - 1, -1, -1, -1, -1},
      {0, D - 1, A, -1, 1, -1},    {D - 1, 0, -1, A, -1, 1},
  };
  if (LabelProcessingOrder < 0 || LabelProcessingOrder > 7) return;
  const Order& o = (IsAcrossReversed() ? reversed : normal)[LabelProcessingOrder];
  start[0] = o.s0;
  start[1] = o.s1;
  end[0] = o.e0;
  end[1] = o.e1;
  step[0] = o.t0;
  step[1] = o.t1;
}

namespace {

constexpr long kUnfilled = -987;
constexpr long kMinFallback = 100;     // tenths of a millimetre
constexpr long kMaxFallback = 14140;

// One extent from an answer and the two outputs of the query: a failed query gives the
// fall-back; an extent that the driver packed into its answer (x in the low 16 bits, y in the
// high) is unpacked when asked, else the fall-back stands in.
void ResolveExtent(long answer, long& x, long& y, bool unpack, long fallback) {
  if (answer < 0) {
    x = y = fallback;
    return;
  }
  if (x == kUnfilled && y == kUnfilled) {
    if (unpack) {
      x = answer & 0xFFFF;
      y = (answer >> 16) & 0xFFFF;
    } else {
      x = y = fallback;
    }
  } else if (y == kUnfilled) {
    if (unpack) {
      const long packed = x;
      x = packed & 0xFFFF;
      y = (packed >> 16) & 0xFFFF;
    } else {
      y = fallback;
    }
  }
}

}  // namespace

TPaperExtents ResolvePaperExtents(const TPaperQuery& q, bool unpack, bool landscape) {
  TPaperExtents e;
  e.MinX = q.MinX;
  e.MinY = q.MinY;
  e.MaxX = q.MaxX;
  e.MaxY = q.MaxY;
  ResolveExtent(q.MinAnswer, e.MinX, e.MinY, unpack, kMinFallback);
  ResolveExtent(q.MaxAnswer, e.MaxX, e.MaxY, unpack, kMaxFallback);
  if (landscape) {
    std::swap(e.MinX, e.MinY);
    std::swap(e.MaxX, e.MaxY);
  }
  return e;
}

TPaperExtents QueryPaperExtentsOf(const TKadroPrinter& printer, bool unpack) {
  // The printer maker's driver library is not present here, so Windows' answer decides; its
  // extent comes packed into the answer, the outputs stay unfilled.
  TPaperQuery q;
  q.MinAnswer = printer.DeviceCapabilities(kadro::platform::DC_MINEXTENT);
  q.MaxAnswer = printer.DeviceCapabilities(kadro::platform::DC_MAXEXTENT);
  return ResolvePaperExtents(q, unpack, printer.GetDevMode().dmOrientation() == DMORIENT_LANDSCAPE);
}

void TLabelSettings::UpdatePaperLimits(TLabel* label) {
  if (label == nullptr) return;
  TPaperExtents e = QueryPaperExtentsOf(label->Printer, true);
  if (IsMultiband && NumberOfBands > 0) {
    const bool landscape = label->GetOrientation() == DMORIENT_LANDSCAPE;
    long& minAlong = landscape ? e.MinY : e.MinX;
    long& maxAlong = landscape ? e.MaxY : e.MaxX;
    minAlong *= NumberOfBands;
    maxAlong *= NumberOfBands;
    maxAlong -= (Overlap / 10) * (NumberOfBands - 1);
  }
  MinPaperX = e.MinX * 10;
  MinPaperY = e.MinY * 10;
  MaxPaperX = e.MaxX * 10;
  MaxPaperY = e.MaxY * 10;
}

namespace {

// a * b + c without leaving 64 bits; false when it would.
bool MulAdd(int64_t a, int64_t b, int64_t c, int64_t& out) {
  int64_t product = 0;
  return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &out);
}

}  // namespace

bool TLabelSettings::SetLabelSize(long width, long height, long left, long top, long right,
                                  long bottom) {
  if (width < 0 || height < 0 || Owner == nullptr) return false;
  TKadroPrinter& printer = Owner->Printer;
  // Without a DEVMODE there is no paper to write: refused before anything changes.
  if (!printer.GetDevMode().IsValid()) return false;
  // The limits our printer layer gives (a label printer's model; the fall-backs otherwise).
  const TPaperExtents e = QueryPaperExtentsOf(printer, true);
  const bool landscape = printer.GetDevMode().dmOrientation() == DMORIENT_LANDSCAPE;
  // The paper the layout needs, in 64 bits; a size past 32 bits never fits.
  int64_t across = 0, down = 0;
  bool ok = true;
  if (SheetPaper) {
    int64_t gaps = 0;
    ok = MulAdd(int64_t{WebX} - 1, GapX, left, gaps) && MulAdd(width, WebX, gaps, across) &&
         MulAdd(int64_t{WebY} - 1, GapY, top, gaps) && MulAdd(height, WebY, gaps, down);
  } else {
    across = int64_t{left} + right + width;
    down = int64_t{top} + bottom + height;
    if (!landscape)
      ok = MulAdd(int64_t{WebX} - 1, int64_t{width} + GapX, across, across);
    else
      ok = MulAdd(int64_t{WebY} - 1, int64_t{height} + GapY, down, down);
    if (ok && IsMultiband && NumberOfBands > 1) {
      if (landscape)
        ok = MulAdd(int64_t{NumberOfBands} - 1, int64_t{top} + bottom + Overlap, down, down);
      else
        ok = MulAdd(int64_t{NumberOfBands} - 1, int64_t{left} + right + Overlap, across, across);
      if (landscape) down /= NumberOfBands;
      else across /= NumberOfBands;
    }
  }
  constexpr int64_t kLimit = INT32_MAX;
  if (!ok || across > kLimit || down > kLimit || across < -kLimit || down < -kLimit) return false;
  if (across > e.MaxX * 10 || down > e.MaxY * 10 || across < e.MinX * 10 || down < e.MinY * 10) return false;
  const int unit = LabelDimensionsUnit;
  const int rx = Owner->PrinterScale.dpiX, ry = Owner->PrinterScale.dpiY;
  if (SheetPaper) {
    LabelSizeX = width;
    LabelSizeY = height;
    LabelOffsetX = left;
    LabelOffsetY = top;
    ULabelSizeX.Setup(unit, LabelSizeX, rx);
    ULabelSizeY.Setup(unit, LabelSizeY, ry);
    ULabelOffsetX.Setup(unit, LabelOffsetX, rx);
    ULabelOffsetY.Setup(unit, LabelOffsetY, ry);
    ULabelOffsetR.Setup(unit, 0, rx);
    ULabelOffsetB.Setup(unit, 0, ry);
  } else if (printer.GetDevMode().dmPaperSize() == DMPAPER_USER) {
    LabelSizeX = width;
    LabelSizeY = height;
    ULabelSizeX.Setup(unit, LabelSizeX, rx);
    ULabelSizeY.Setup(unit, LabelSizeY, ry);
    UPaperSizeX.Setup(unit, static_cast<long>(across), rx);
    UPaperSizeY.Setup(unit, static_cast<long>(down), ry);
    LabelOffsetX = left;
    LabelOffsetY = top;
    ULabelOffsetX.Setup(unit, left, rx);
    ULabelOffsetY.Setup(unit, top, ry);
    ULabelOffsetR.Setup(unit, right, rx);
    ULabelOffsetB.Setup(unit, bottom, ry);
  }
  // A copy of the DEVMODE takes the paper, in tenths of a millimetre, and goes back; the
  // label is bound to its printer again, which reads the page back into the settings.
  DEVMODE devMode = printer.GetDevMode();
  const int64_t paperWidth = (landscape ? down : across) / 10;
  const int64_t paperLength = (landscape ? across : down) / 10;
  devMode.SetPaperWidth(static_cast<int16_t>(std::clamp<int64_t>(paperWidth, -32768, 32767)));
  devMode.SetPaperLength(static_cast<int16_t>(std::clamp<int64_t>(paperLength, -32768, 32767)));
  printer.SetDevMode(std::move(devMode));
  if (!printer.SetupError()) {
    try {
      Owner->Binding.ChangePrinter(true, false, false);
    } catch (const TXOwl&) {
      // A printer that is gone keeps the paper it was given.
    }
  }
  return true;
}

int FindDriverPaperCode(const TKadroPrinter& printer, const DEVMODE& devMode) {
  const std::string form = devMode.FormName();
  int code = 0;
  for (const auto& paper : kadro::platform::PaperList(printer.GetInfo())) {
    if (paper.Width != devMode.dmPaperWidth() || paper.Length != devMode.dmPaperLength()) continue;
    if (!paper.Name.empty() && paper.Name == form) return paper.Id;
    if (paper.Id < 256) code = paper.Id;
  }
  return code;
}
