// Shapes on a printer that runs our label-printer driver: the driver's own records when its
// capability blocks take the shape, else a bitmap.
#include <algorithm>

#include "services/TDeskTop.h"
#include "variables/TLabelCore.h"
#include "objects/TRectangle.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"

using kadro::platform::GetI16;
using kadro::platform::GetU16;
using kadro::platform::GetU32;

std::span<const uint8_t> TRectangle::Caps() const {
  static const std::array<uint8_t, 32> none{};
  if (Label == nullptr) return none;
  TSVisor& visor = Label->GetVisor();
  switch (Kind) {
    case KindRectangle: return visor.GetBoxCaps();
    case KindLine: return visor.GetLineCaps();
    case KindEllipse: return visor.GetEllipseCaps();
    case KindInverseBox: return visor.GetInverseBoxCaps();
    default: return none;
  }
}

bool TRectangle::NativeTestOf(bool withPrintAsGraphics) {
  if (withPrintAsGraphics && PrintAsGraphics) return false;
  if (Label == nullptr) return false;
  if (IsInverseKind()) return true;
  // The driver's line is straight along its rectangle: a free-angle line would come out as a
  // filled box, so it always goes as a bitmap.
  if (IsLineKind() && FreeAngle) return false;
  const auto c = Caps();
  const TXY& printer = Label->PrinterScale;
  auto lx = [&](size_t at) { return ToLogical(printer, GetI16(c, at), true); };
  auto ly = [&](size_t at) { return ToLogical(printer, GetI16(c, at), false); };
  const long w = Width(), h = Height();
  const int level = GetI16(c, DriverShapeCaps::Level);
  const bool sized = w >= lx(DriverShapeCaps::MinWidth) && w <= lx(DriverShapeCaps::MaxWidth) &&
                     h >= ly(DriverShapeCaps::MinHeight) && h <= ly(DriverShapeCaps::MaxHeight);
  if (!sized) return false;
  auto within = [](uint32_t style, uint32_t mask) { return (style & ~mask) == 0; };
  switch (Kind) {
    case KindRectangle:
      if (ThicknessX > lx(DriverShapeCaps::BoxMaxThicknessX) || ThicknessY > ly(DriverShapeCaps::BoxMaxThicknessY))
        return false;
      if (IsRounded && (Radius < lx(DriverShapeCaps::BoxMinRadius) || Radius > lx(DriverShapeCaps::BoxMaxRadius)))
        return false;
      if (!within(LineStyle, GetU32(c, DriverShapeCaps::BoxLineStyles)) ||
          !within(FillStyle, GetU32(c, DriverShapeCaps::BoxFillStyles)))
        return false;
      if (GetI16(c, DriverShapeCaps::BoxEqualThickness) == 1 && ThicknessX != ThicknessY) return false;
      return level >= 2 || (level == 1 && !IsRounded);
    case KindLine: {
      const long thickness = Rotation % 2 ? w : h;
      if (thickness > lx(DriverShapeCaps::LineMaxThickness)) return false;
      return within(LineStyle, GetU32(c, DriverShapeCaps::LineLineStyles)) && level >= 1;
    }
    case KindEllipse:
      if (PenWidth > lx(DriverShapeCaps::EllipseMaxPen)) return false;
      if (!within(LineStyle, GetU32(c, DriverShapeCaps::EllipseLineStyles)) ||
          !within(FillStyle, GetU32(c, DriverShapeCaps::EllipseFillStyles)))
        return false;
      return level >= 2 || (level == 1 && w == h);
    default:
      return false;
  }
}

bool TRectangle::PassesNativeTest() { return NativeTestOf(true); }

uint32_t TRectangle::GetPrintKind() {
  if (IsInverseKind()) return PrintAsGraphics ? KindPicture : KindInverseBox;
  return NativeTestOf(true) ? Kind : KindPicture;
}

bool TRectangle::IsPrinterNative() {
  return Label != nullptr && Label->GetVisor().HasDriverData() && GetPrintKind() != KindPicture &&
         GetI16(Caps(), DriverShapeCaps::Level) != 0;
}

bool TRectangle::IsPrintable(const TPrintPass* passTable, int n) {
  if (Status == StatusHidden || Label == nullptr) return false;
  TSVisor& visor = Label->GetVisor();
  const uint32_t printKind = GetPrintKind();
  const auto block4 = visor.GetInfoBlock4();
  const std::span<const uint8_t> info(block4.data(), block4.size());
  // A shape that prints as a picture is not part of the label's picture raster: it goes by itself.
  if (Status == StatusWarning && !DeskTop.PrintInvalidElements) return false;
  if ((Width() == 0 || Height() == 0) && GetU16(info, 4) == 0) return false;
  if (PageNumber != Label->GetCurrentPage()) return false;
  // Both colours of a side print; the announcement names the colour an object takes.
  bool separate = false;
  for (int i = 0; i < n; ++i) separate = separate || passTable[i].Kind == 314 || passTable[i].Kind == 315;
  for (int i = 0; i < n; ++i) {
    const int kind = passTable[i].Kind;
    bool matches = static_cast<uint32_t>(kind) == printKind;
    if (separate) {
      if (printKind == KindLine) matches = kind == 314;
      else if (printKind == KindInverseBox) matches = kind == 315;
    }
    if (!matches) continue;
    const uint8_t flags = passTable[i].Flags;
    const bool printable = (Variable != nullptr && (flags & PassWithVariable)) ||
                           (Variable == nullptr && (flags & PassWithoutVariable)) ||
                           (AnchorChainHasVariable() && (flags & PassWithVariable));
    if (!printable) return false;
    if (MarkerLine) {
      // The marker line prints on the first label of a run only.
      const bool armed = MarkerArmed;
      MarkerArmed = false;
      return armed;
    }
    return true;
  }
  return false;
}

int TRectangle::Print(TDC& dc, const RECT& rect, int plane) {
  if (GetPrintKind() == KindPicture) return PrintAsBitmap(dc, rect, GetPlaneColor(plane));
  auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
  PrinterEscapeChannel* channel = printDc ? printDc->Channel() : nullptr;
  if (Label == nullptr || channel == nullptr) return -1;
  const TXY& printer = Label->PrinterScale;
  // Widths in printer dots, at least 1: a hairline must not vanish into a width of 0.
  auto dots = [&](int32_t v, bool horizontal = true) { return std::max(1L, static_cast<long>(::ToDevice(printer, v, horizontal))); };
  ObjectRecords::Record record;
  int16_t function = 0;
  switch (Kind) {
    case KindRectangle:
      function = DF_Box;
      record = IsRounded ? ObjectRecords::BuildBox(dots(PenWidth), dots(PenWidth), LineStyle, dots(Radius), FillStyle)
                         : ObjectRecords::BuildBox(dots(ThicknessX), dots(ThicknessY, false), LineStyle, 0, FillStyle);
      break;
    case KindEllipse:
      function = DF_Ellipse;
      record = ObjectRecords::BuildEllipse(dots(PenWidth), LineStyle, FillStyle);
      break;
    case KindLine:
      function = DF_Line;
      record = ObjectRecords::BuildLine(dots(Rotation % 2 ? ThicknessY : ThicknessX), LineStyle);
      break;
    case KindInverseBox:
      function = DF_InverseBox;
      record = ObjectRecords::BuildInverseBox(ClearArea);
      break;
    default:
      return -1;
  }
  // A width the record cannot hold fails the print rather than printing another width.
  if (!record) return -1;
  int16_t reply = 0;
  // A record the driver refuses is not lost: the shape goes as a bitmap instead.
  if (Label->GetVisor().SendEscape(channel, function, record.Bytes(), &reply) < 0) return PrintAsBitmap(dc, rect, GetPlaneColor(plane));
  return 0;
}

void TRectangle::PrepareRendering(TDC& dc, const RECT& rect, bool force, bool option) {
  const bool slow = (IsLineKind() && !FreeAngle) || ((IsRectangleKind() || IsEllipseKind()) && FillStyle != 0);
  if (force || slow) RenderToBitmap(dc, rect, force, option, GetPlaneColor(0));
}
