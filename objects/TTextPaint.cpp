// Drawing a text on any device context with the advances its layout measured on the printer.
#include <algorithm>
#include <cmath>
#include "variables/TLabelCore.h"
#include "objects/TText.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "services/PictureHelpers.h"
#include "platform/utility/DeviceScale.h"
#include "platform/print/RecordBytes.h"
#include "printer/TSVisor.h"
#include "services/TDeskTop.h"


namespace {

// Smallest height in pixels at which the screen shows letters rather than a line.
constexpr int kGreekBelow = 3;

// Device advances from logical ones by cumulative rounding, so that the line keeps its printed
// width at every zoom.
std::vector<INT> DeviceAdvances(const TXY& scale, const std::vector<int32_t>& logical, bool horizontal) {
  std::vector<INT> dx(logical.size(), 0);
  int64_t sum = 0;
  int given = 0;
  for (size_t j = 0; j < logical.size(); ++j) {
    sum += logical[j];
    const int upTo = ToDevice(scale, static_cast<int32_t>(sum), horizontal);
    dx[j] = upTo - given;
    given = upTo;
  }
  return dx;
}

}  // namespace

void TText::PaintLines(TDC& dc, const TXY& scale, bool toBitmap, const RECT& deviceRect, POINT origin, bool clipped) {
  const bool forPrinter = Label->DrawsForPrinter();
  const int a = FontKind == WindowsFont ? ((Rotation % 360) + 360) % 360 : (((Rotation % 4) + 4) % 4) * 90;
  const bool horizontal = a % 180 == 0;
  const double rad = (a % 90) * M_PI / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  const double L = Rect.left, T = Rect.top, W = Width(), H = Height();
  const int lines = std::max(NumberOfLines, 1);
  const double TW = TextWidth;
  const double lineH = (TextHeight - (lines - 1) * SpacingY) / lines;
  const double step = lineH + SpacingY;
  double x0, y0, dxl, dyl;
  if (a < 90) {
    x0 = L + lineH * s; y0 = T + lineH * c + TW * s; dxl = step * s; dyl = step * c;
  } else if (a < 180) {
    x0 = L + lineH * c + TW * s; y0 = T + H - lineH * s; dxl = step * c; dyl = -step * s;
  } else if (a < 270) {
    x0 = L + W - lineH * s; y0 = T + H - lineH * c - TW * s; dxl = -step * s; dyl = -step * c;
  } else {
    x0 = L + W - lineH * c - TW * s; y0 = T + lineH * s; dxl = -step * c; dyl = step * s;
  }
  // A block of lines placed inside its box moves along the direction the lines stack in.
  if (TextBlockOffset != 0) {
    const double ux = a < 90 ? s : a < 180 ? c : a < 270 ? -s : -c;
    const double uy = a < 90 ? c : a < 180 ? -s : a < 270 ? -c : s;
    x0 += TextBlockOffset * ux;
    y0 += TextBlockOffset * uy;
  }
  double px = std::trunc(x0), py = std::trunc(y0);
  const COLORREF draw = GetDrawColor();
  const auto info = Label->GetVisor().GetDriverInfo();
  // A printer that prints colours gets the inverse band in the object's own colour.
  const bool colour = kadro::platform::GetU16(std::span<const uint8_t>(info.data(), info.size()), 10) != 0;
  const COLORREF bkBefore = dc.SetBkColor(dc.GetBkColor());
  auto toDevice = [&](double lx, double ly) {
    POINT p = ToDevicePoint(scale, static_cast<int32_t>(lx), static_cast<int32_t>(ly));
    if (toBitmap) return POINT{p.x - deviceRect.left - origin.x, p.y - deviceRect.top - origin.y};
    return POINT{p.x - origin.x, p.y - origin.y};
  };
  // The box where the lines go, moved by the origin as the lines are.
  RECT box = toBitmap ? RECT{0, 0, deviceRect.right - deviceRect.left, deviceRect.bottom - deviceRect.top}
                      : RECT{deviceRect.left - origin.x, deviceRect.top - origin.y, deviceRect.right - origin.x,
                             deviceRect.bottom - origin.y};
  // Inverse text is one band over the whole box, whatever the number of lines and however far
  // the box reaches past them.
  if (bInverse) {
    const COLORREF kept = dc.SetBkColor(colour ? draw : RGB(0, 0, 0));
    dc.ExtTextOutW(box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, u"", nullptr);
    dc.SetBkColor(kept);
  }
  for (int i = 0; i < NumberOfLines; ++i, px = std::trunc(px + dxl), py = std::trunc(py + dyl)) {
    const double o = LineOffset[i];
    double ox, oy;
    if (a < 90) { ox = o * c; oy = -o * s; }
    else if (a < 180) { ox = -o * s; oy = -o * c; }
    else if (a < 270) { ox = -o * c; oy = o * s; }
    else { ox = o * s; oy = o * c; }
    const POINT at = toDevice(px + std::trunc(ox), py + std::trunc(oy));
    const RECT& band = box;
    if (bInverse) {
      dc.SetBkColor(colour ? draw : RGB(0, 0, 0));
      if (toBitmap) dc.SetTextColor(RGB(255, 255, 255));
      else if (Status == StatusWarning && !forPrinter) dc.SetTextColor(RGB(255, 0, 0));
      else if (colour) dc.SetTextColor(bkBefore);
      else dc.SetTextColor(~draw & 0xFFFFFF);
      // The box was filled once before the first line: a line filling it again would wipe the
      // lines above it, and a line's own cell would cut into the line before.
      dc.SetBkMode(TRANSPARENT);
    }
    const std::u16string line = LineText(i);
    // A text drawn while its box is dragged stays inside the box.
    const bool clip = clipped && !toBitmap;
    const UINT options = bInverse || clip ? ETO_CLIPPED : 0;
    const RECT* rect = bInverse || clip ? &band : nullptr;
    if (line.empty()) {
      // The box is filled already: an empty line has nothing to draw.
    } else if (LineNeedsShaping(line)) {
      // Right-to-left and joined scripts: the glyphs in the order they are seen, spread over
      // the width the line measured on the printer.
      std::vector<char16_t> shown(2 * line.size() + 1, 0);
      std::vector<INT> gdx(2 * line.size() + 1, 0);
      GCP_RESULTS r{};
      r.lpOutString = shown.data();
      r.lpDx = gdx.data();
      r.nGlyphs = static_cast<UINT>(shown.size());
      const UINT align = dc.SetTextAlign(dc.GetTextAlign() | ((bRTL || Font.lfCharSet == 177 || Font.lfCharSet == 178) ? TA_RTLREADING : 0));
      const DWORD got = dc.GetCharacterPlacementW(line, 0, r, GCP_REORDER | GCP_GLYPHSHAPE);
      dc.SetTextAlign(align);
      if (got != 0 && r.nGlyphs > 0) {
        std::vector<int32_t> logical(r.nGlyphs, 0);
        int64_t measured = 0;
        for (UINT g = 0; g < r.nGlyphs; ++g) measured += gdx[g];
        const int64_t target = ToDevice(scale, LineWidth[i], horizontal);
        std::vector<INT> dx(r.nGlyphs, 0);
        int64_t sum = 0, given = 0;
        for (UINT g = 0; g < r.nGlyphs; ++g) {
          sum += gdx[g];
          const int64_t upTo = measured > 0 ? sum * target / measured : sum;
          dx[g] = static_cast<INT>(upTo - given);
          given = upTo;
        }
        dc.ExtTextOutW(at.x, at.y, options, rect, std::u16string_view(shown.data(), r.nGlyphs), dx.data());
      } else {
        dc.ExtTextOutW(at.x, at.y, options, rect, line, nullptr);
      }
    } else {
      const bool advances = !LineAdvances[i].empty() && LineAdvances[i].size() == line.size() &&
                            (SpacingX != 0 || KeepsAdvancesOnPrinter() || (!forPrinter && !(Label->GetProduction() != nullptr && Variable != nullptr)));
      if (advances) {
        const auto dx = DeviceAdvances(scale, LineAdvances[i], horizontal);
        dc.ExtTextOutW(at.x, at.y, options, rect, line, dx.data());
      } else {
        dc.ExtTextOutW(at.x, at.y, options, rect, line, nullptr);
      }
    }
    if (bInverse) {
      dc.SetBkColor(bkBefore);
      dc.SetTextColor(draw);
      dc.SetBkMode(TRANSPARENT);
    }
  }
}

void TText::Paint(TDC& dc, const RECT& clip) {
  if (Label == nullptr) return;
  if (Label->RasterOnlyDrawing && PrinterFont) return;
  if (NumberOfLines == 0) SplitLines();
  const TXY& scale = Label->CurrentScale ? *Label->CurrentScale : Label->ScreenScale;
  const bool forPrinter = Label->DrawsForPrinter();
  const POINT origin = Label->GetOrigin();
  const RECT logicalDevice = ToDeviceRect(scale, Rect);
  const RECT deviceRect{logicalDevice.left - origin.x, logicalDevice.top - origin.y, logicalDevice.right - origin.x,
                        logicalDevice.bottom - origin.y};
  const bool dragged = ViewState == ViewMoving || ViewState == ViewResizing;
  if (ViewState == ViewNormal || ViewState == ViewSelected || ViewState == ViewEditing ||
      (dragged && DrawsTextWhileDragged())) {
    const int a = FontKind == WindowsFont ? Rotation * 10 : Rotation * 900;
    LOGFONT f = Font;
    f.lfEscapement = f.lfOrientation = a;
    SizeFontFor(scale, f);
    if (!forPrinter) {
      f.lfOutPrecision = 4;
      f.lfQuality = 1;
      if (ScreenFaceName[0]) std::copy(ScreenFaceName, ScreenFaceName + sizeof ScreenFaceName, f.lfFaceName);
    }
    bool greek = false;
    dc.SelectObject(TFont(f));
    if (!forPrinter) {
      TEXTMETRIC tm{};
      dc.GetTextMetrics(tm);
      if (std::abs(f.lfHeight) < tm.tmHeight - tm.tmInternalLeading || std::abs(f.lfHeight) < kGreekBelow) {
        LOGFONT plain = f;
        plain.lfFaceName[0] = 0;
        dc.RestoreFont();
        dc.SelectObject(TFont(plain));
        dc.GetTextMetrics(tm);
        greek = std::abs(f.lfHeight) < tm.tmHeight - tm.tmInternalLeading || std::abs(f.lfHeight) < kGreekBelow;
      }
    }
    const bool bitmapPath = !Label->IsCopyingToClipboard() && (bMirror || (bInverse && (NumberOfLines > 1 || Variable != nullptr)));
    const COLORREF draw = GetDrawColor();
    const int width = std::max<int>(deviceRect.right - deviceRect.left, 1);
    const int height = std::max<int>(deviceRect.bottom - deviceRect.top, 1);
    std::unique_ptr<TBitmap> bitmap;
    std::unique_ptr<TMemoryDC> memory;
    TDC* target = &dc;
    if (bitmapPath) {
      bitmap = std::make_unique<TBitmap>(dc, width, height);
      memory = std::make_unique<TMemoryDC>(dc);
      memory->SelectObject(*bitmap);
      memory->PatBlt(0, 0, width, height, WHITENESS);
      memory->SelectObject(TFont(f));
      target = memory.get();
    }
    const COLORREF textBefore = target->SetTextColor(draw);
    const int modeBefore = target->SetBkMode(TRANSPARENT);
    const UINT alignBefore = target->SetTextAlign(TA_BOTTOM);
    if (greek) {
      const int mid = bitmapPath ? height / 2 : (deviceRect.top + deviceRect.bottom) / 2;
      target->MoveTo(bitmapPath ? 0 : deviceRect.left, mid);
      target->LineTo(bitmapPath ? width : deviceRect.right, mid);
    } else {
      PaintLines(*target, scale, bitmapPath, logicalDevice, bitmapPath ? POINT{0, 0} : origin, dragged);
    }
    target->SetTextAlign(alignBefore);
    target->SetBkMode(modeBefore);
    target->SetTextColor(textBefore);
    if (bitmapPath) {
      memory->RestoreFont();
      PutTextBitmap(dc, *bitmap, *memory, deviceRect, forPrinter);
    }
    dc.RestoreFont();
    if (ViewState == ViewEditing) {
      RECT r = deviceRect;
      if (BackupValid) {
        const RECT sd = ToDeviceRect(scale, SavedRect);
        r.left = std::min<LONG>(r.left, sd.left - origin.x);
        r.top = std::min<LONG>(r.top, sd.top - origin.y);
        r.right = std::max<LONG>(r.right, sd.right - origin.x);
        r.bottom = std::max<LONG>(r.bottom, sd.bottom - origin.y);
      }
      dc.SelectStockObject(HOLLOW_BRUSH);
      dc.SelectStockObject(BLACK_PEN);
      dc.Rectangle(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
      dc.Rectangle(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
      dc.RestoreBrush();
      dc.RestorePen();
    }
  }
  TObject::Paint(dc, clip);
  // The printer-element mark: the printer itself prints this text.
  if (!Label->NoDecorations && DeskTop.ViewPrinterElements && Label->GetProduction() == nullptr && !forPrinter &&
      (PrinterFont || FontKind != WindowsFont) && (ViewState == ViewNormal || ViewState == ViewSelected)) {
    dc.SaveDC();
    PaintPrinterMark(dc, deviceRect);
    if (ViewState == ViewNormal) {
      dc.SelectObject(TPen(PrinterTextFrameColor(), 1, PS_DOT));
      dc.SelectStockObject(NULL_BRUSH);
      dc.Rectangle(deviceRect.Grown(1));
    }
    dc.RestoreDC();
  }
}

void TText::PutTextBitmap(TDC& dc, const TBitmap& bitmap, const TDC& memory, const RECT& deviceRect, bool forPrinter) {
  const int width = bitmap.Width(), height = bitmap.Height();
  // How the printer lays what it is given over what it has: inverting (1), copying (2), else
  // anding. While the driver takes objects and the label keeps pictures off the print, it copies.
  const TSVisor& visor = Label->GetVisor();
  const auto block4 = visor.GetInfoBlock4();
  int mode = block4[2] | block4[3] << 8;
  if (visor.IsObjectOutputMode() && Label->PicturesOffPrint) mode = 2;
  if (!forPrinter && (dc.GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT)) {
    // The design view shows the text on the label as it is: only copied or anded, never
    // inverted, whatever the printer does with it.
    const DWORD rop = mode == 2 ? SRCCOPY : SRCAND;
    if (bMirror)
      dc.StretchBlt(deviceRect.right, deviceRect.top, -width, height, memory, 0, 0, width, height, rop);
    else
      dc.StretchBlt(deviceRect.left, deviceRect.top, width, height, memory, 0, 0, width, height, rop);
    return;
  }
  TDib dib(bitmap);
  if (bMirror)
    if (std::unique_ptr<TDib> mirrored = MirrorDib(dib, 1)) dib = std::move(*mirrored);
  const DWORD rop = mode == 1 ? SRCINVERT : mode == 2 ? SRCCOPY : SRCAND;
  dc.StretchDIBits(deviceRect.left, deviceRect.top, width, height, 0, 0, width, height, dib, rop);
  // Inverted onto the inverting printer's page, the text comes out black on white again.
  if (mode == 1) dc.PatBlt(deviceRect.left, deviceRect.top, width, height, DSTINVERT);
}

void TText::PaintOutline(TDC& dc, const RECT& clip) {
  if (!IsRunPrinting()) {
    Paint(dc, clip);
    return;
  }
  TMemoryDC memory(dc);
  if (!memory.BeginPath()) return;
  Paint(memory, clip);
  if (!memory.EndPath()) return;
  const int n = memory.GetPath(nullptr, nullptr, 0);
  if (n <= 0) return;
  std::vector<POINT> points(static_cast<size_t>(n));
  std::vector<BYTE> types(static_cast<size_t>(n));
  if (memory.GetPath(points.data(), types.data(), n) != n) return;
  dc.SelectObject(TPen(Color, 2, PS_SOLID));
  DrawPolyPath(dc, points.data(), types.data(), n);
  dc.RestorePen();
}
