// Text layout: lines split and measured on the label printer's device context at its resolution,
// so that the widths and advances the design view draws with are those that print.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "variables/TLabelCore.h"
#include "objects/LogicalBounds.h"
#include "objects/ObjectHelpers.h"
#include "objects/TText.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TKadroPrintDC.h"
#include "objects/TGroup.h"
#include "platform/framework/TXOwl.h"
#include "services/TFontCache.h"
#include "printer/TKadroPrinter.h"

namespace {

// The printer scale of a label not bound to a printer yet.
const TXY& FallbackPrinterScale() {
  // The object lives as long as the program, so PrinterScaleOf can return a reference to it, and
  // SizeFontFor can compare addresses.
  static const TXY scale = MakeScale(300);
  return scale;
}

bool IsComplexChar(char16_t c) {
  // Right-to-left and Indic scripts and Arabic presentation forms need shaping. Surrogate halves
  // count too, since two of them make up one character and cannot be measured singly.
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0DFF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

bool LineNeedsShaping(std::u16string_view line) {
  return std::any_of(line.begin(), line.end(), IsComplexChar);
}

const TXY& TText::PrinterScaleOf() const {
  // A positive resolution is the sign that the label's scale has been filled in.
  if (Label != nullptr && Label->PrinterScale.ppmX > 0) return Label->PrinterScale;
  return FallbackPrinterScale();
}

// One unit is a tenth of a point, as 720 go to the inch; a PtSizeY of 120 is therefore 12 points.
TXY TText::FontScale() const { return MakeScale(720); }

TText::MeasureDC::MeasureDC(const TText& t) {
  if (t.Label != nullptr && t.Label->PrintDC != nullptr && t.Label->PrintDC->IsValid()) {
    // This device is borrowed from the label, so whoever measures with it must put its font and
    // alignment back.
    dc = t.Label->PrintDC.get();
    return;
  }
  // No printer DC bound: a device of the printer's resolution measures the same.
  const TXY& s = t.PrinterScaleOf();
  own = std::make_unique<TRecordingDC>(TDeviceCaps::Printer(8, 8, s.dpiX, s.dpiY));
  dc = own.get();
}

TText::MeasureDC::~MeasureDC() = default;

// Rebuilds DisplayText from contents and mask and records where each line starts, its length and
// its spaces. The starts are positions in DisplayText, so LineText gives the right text only until
// either changes.
void TText::SplitLines() {
  DisplayText = MergeMask(Contents, TKadroContents(ContentsMask), static_cast<char16_t>(static_cast<unsigned char>(MaskCharacter)));
  const std::u16string w = DisplayText.Wide();
  NumberOfLines = 0;
  // Writes without checking for room; the loops below have to stop before the arrays are full.
  auto add = [&](size_t start, size_t len, int spaces) {
    LineStartW[NumberOfLines] = static_cast<int32_t>(start);
    LineLength[NumberOfLines] = static_cast<int32_t>(len);
    LineSpaces[NumberOfLines] = spaces;
    ++NumberOfLines;
  };
  if (bStackedText) {
    // Each character a line; the stacked form of a line break is one blank line.
    std::u16string stacked;
    std::vector<size_t> starts;
    for (size_t i = 0; i < w.size() && NumberOfLines < MaxLines - 1; ++i) {
      if (w[i] == u'\r' || w[i] == u'\n') {
        // CR LF moves on to the LF and so makes one blank line instead of two.
        if (w[i] == u'\r' && i + 1 < w.size() && w[i + 1] == u'\n') ++i;
        add(i, 0, 1);
        // The length is 1 although nothing is drawn, because LineText recognises a stacked break
        // by that length and returns a space for it.
        LineLength[NumberOfLines - 1] = 1;
        continue;
      }
      add(i, 1, 1);
    }
    // An empty text still gets one line, so the layout has a height to work out.
    if (NumberOfLines == 0) add(0, 0, 0);
    return;
  }
  size_t start = 0;
  int spaces = 0;
  size_t len = 0;
  // The loop goes one past the last character to close the last line. A text that ends in a break
  // therefore gets an empty line after it, and an empty text gets one empty line.
  for (size_t i = 0; i <= w.size(); ++i) {
    if (i == w.size()) {
      add(start, len, spaces);
      break;
    }
    // CR LF, a lone CR and a lone LF each end a line: a value from a file or a database of
    // this system breaks where its writer broke it, whichever line end it used.
    if (w[i] == u'\r' || w[i] == u'\n') {
      add(start, len, spaces);
      if (NumberOfLines == MaxLines - 1) {
        add(w.size(), 0, 0);  // the text after the 99th break is dropped
        break;
      }
      start = w[i] == u'\r' && i + 1 < w.size() && w[i + 1] == u'\n' ? i + 2 : i + 1;
      // The loop's own increment then lands on the new start: in A CR LF B the CR is at 1, start
      // becomes 3 and i is set to 2.
      i = start - 1;
      len = 0;
      spaces = 0;
      continue;
    }
    if (w[i] == u' ') ++spaces;
    ++len;
  }
}

// Returns the characters of one line without its line breaks, or an empty string for an index
// outside the current lines.
std::u16string TText::LineText(int i) const {
  if (i < 0 || i >= NumberOfLines) return {};
  const std::u16string w = DisplayText.Wide();
  const size_t start = static_cast<size_t>(LineStartW[i]);
  // A start equal to the text's length is valid: it belongs to the empty line after a final break.
  if (start > w.size()) return {};
  if (bStackedText && LineLength[i] == 1 && (w[start] == u'\n' || w[start] == u'\r')) return u" ";
  std::u16string out;
  for (size_t k = start; k < w.size() && out.size() < static_cast<size_t>(LineLength[i]); ++k) {
    if (w[k] == u'\n' || w[k] == u'\r') continue;
    out.push_back(w[k]);
  }
  return out;
}

// Puts the text's height and width into f for a device of the given scale, leaving Font as it is.
// For a font with steps, an index outside the list leaves f unchanged, where LayoutFontSize
// throws.
void TText::SizeFontFor(const TXY& scale, LOGFONT& f) const {
  if (FontKind == SizeListFont) {
    const auto& hl = ResizeData.HLayout.multipliers;
    const auto& vl = ResizeData.VLayout.multipliers;
    const int32_t vi = ResizeData.VSizes.Current, hi = ResizeData.HSizes.Current;
    if (vi < 0 || static_cast<size_t>(vi) >= vl.size()) return;
    // In GDI a negative height asks for the character height without internal leading, and a width
    // of 0 leaves the width to the font.
    f.lfHeight = -vl[static_cast<size_t>(vi)];
    f.lfWidth = (ResizeData.KeepProportionsAlways || hi < 0 || static_cast<size_t>(hi) >= hl.size())
                    ? 0
                    : hl[static_cast<size_t>(hi)];
    const TXY& printer = PrinterScaleOf();
    // On a device of another resolution, the dots of the printer step are converted through
    // logical units so that the text keeps its physical size.
    if (&scale != &printer && scale.ppmX != printer.ppmX) {
      const int h = -f.lfHeight;
      int height = ToDevice(scale, ToLogical(printer, h, false), false) - 1;
      if (!vl.empty() && vl.front() > 0) {
        // The driver's extra height grows with the step: with steps of 20 and 40 dots, the second
        // adds it twice.
        const int m = vl[static_cast<size_t>(vi)] / vl.front();
        height += m * ToDevice(scale, ToLogical(printer, DriverFontExtraHeight, false), false);
      }
      // Held to at least 1, because a height of 0 would ask GDI for its default size.
      f.lfHeight = -std::max(height, 1);
      if (f.lfWidth != 0) f.lfWidth = std::max(ToDevice(scale, ToLogical(printer, f.lfWidth, true), true) - 1, 1);
    }
    return;
  }
  const TXY font = FontScale();
  f.lfHeight = -ToDevice(scale, ToLogical(font, PtSizeY, false), false);
  f.lfWidth = PtSizeX == 0 ? 0 : std::max(ToDevice(scale, ToLogical(font, PtSizeX, true), true), 1);
}

// Gives the font's own average character width at a point size, in the units of PtSizeX. Width and
// rotation are zeroed in a copy of Font, so the result is the width that a ScaleFactor of 100
// stands for.
int TText::AverageWidth720(TDC& dc, int32_t ptSizeY) {
  const TXY& printer = PrinterScaleOf();
  LOGFONT f = Font;
  f.lfHeight = -ToDevice(printer, ToLogical(FontScale(), ptSizeY, false), false);
  f.lfWidth = 0;
  f.lfEscapement = f.lfOrientation = 0;
  dc.SelectObject(TFont(f));
  TEXTMETRIC tm{};
  dc.GetTextMetrics(tm);
  dc.RestoreFont();
  return ToDevice(FontScale(), ToLogical(printer, tm.tmAveCharWidth, true), true);
}

namespace {

// A font size or scale worked out in floating point, held to what the fields hold: sizes and
// scales read from a damaged file may be near the ends of the range, where the products overflow.
// Below 1/10 of the range so that rounding steps after it cannot overflow either.
int32_t SizeFrom(double value) {
  constexpr double kLargest = std::numeric_limits<int32_t>::max() / 10;
  // The negated comparisons matter for a value that is not a number: it fails every comparison, so
  // it is caught here and never reaches the cast.
  if (!(value > -kLargest)) return static_cast<int32_t>(-kLargest);
  if (!(value < kLargest)) return static_cast<int32_t>(kLargest);
  return static_cast<int32_t>(value);
}

}  // namespace

// Brings PtSizeX, PtSizeY and ScaleFactor into agreement and writes the font's height and width in
// printer dots. A pending ApplyScale lets the scale set the width, a pending drag takes the sizes
// from the rectangle, and otherwise the scale is derived from the width. These flags are cleared
// once used, so that the next layout does not apply them again.
void TText::LayoutFontSize(TDC& dc) {
  if (FontKind == SizeListFont) {
    const auto& hl = ResizeData.HLayout.multipliers;
    const auto& vl = ResizeData.VLayout.multipliers;
    const int32_t vi = ResizeData.VSizes.Current, hi = ResizeData.HSizes.Current;
    // Checked before Font is touched, so an index that does not fit the lists leaves the font as
    // it was.
    if (vi < 0 || static_cast<size_t>(vi) >= vl.size() || (!hl.empty() && (hi < 0 || static_cast<size_t>(hi) >= hl.size())))
      throw TXOwl(10008u);
    Font.lfHeight = -vl[static_cast<size_t>(vi)];
    Font.lfWidth = (PrinterFont && !ResizeData.KeepProportionsAlways && !hl.empty()) ? hl[static_cast<size_t>(hi)] : 0;
    ScaleFactor = 100;
    return;
  }
  const TXY font = FontScale();
  const TXY& printer = PrinterScaleOf();
  const int32_t minX = PrinterFont ? std::max(ToLogical(font, ResizeData.HLayout.step, true), 1) : 1;
  const int32_t minY = PrinterFont ? std::max(ToLogical(font, ResizeData.VLayout.step, false), 1) : 1;
  // Held to at least 1 because the scale calculations divide by it.
  int avgW = std::max(AverageWidth720(dc, PtSizeY), 1);
  // A PtSizeX of 0 means the font's own width; a scalable printer font gets that width as a number
  // instead.
  if (PrinterFont && PtSizeX == 0) PtSizeX = avgW;
  if (ApplyScale) {
    // At 100 percent a Windows font goes back to its own width; otherwise an average of 80 at 50
    // percent gives 40.
    if (ScaleFactor == 100 && !PrinterFont) PtSizeX = 0;
    else PtSizeX = std::max(SizeFrom(avgW * static_cast<double>(ScaleFactor) * 0.01), 1);
    ApplyScale = false;
  } else if (!RescaleByDrag) {
    if (PtSizeX == 0) ScaleFactor = 100;
    else if (SizeFrom(avgW * static_cast<double>(ScaleFactor) * 0.01) != PtSizeX)
      ScaleFactor = std::max(SizeFrom(PtSizeX * 100.0 / avgW), 1);
  }
  if (RescaleByDrag) {
    int q = Rotation;
    if (RotateFlag == 255) {
      // The drag needs quarter turns, so degrees are grouped: 46 to 135 counts as one, 136 to 225
      // as two, 226 to 315 as three.
      const int a = ((Rotation % 360) + 360) % 360;
      q = a >= 46 && a <= 135 ? 1 : a >= 136 && a <= 225 ? 2 : a >= 226 && a <= 315 ? 3 : 0;
    }
    const bool odd = q % 2 != 0;
    const long wNew = Rect.right - Rect.left, hNew = Rect.bottom - Rect.top;
    // The old extents are divisors below, so an empty rectangle counts as 1 wide and high.
    const long wOld = std::max<long>(SavedRect.right - SavedRect.left, 1), hOld = std::max<long>(SavedRect.bottom - SavedRect.top, 1);
    const long eNew = odd ? hNew : wNew, eOld = odd ? hOld : wOld;      // along the text
    const long fNew = odd ? wNew : hNew, fOld = odd ? wOld : hOld;      // across it
    const bool along = (!odd && (DragHandle == 3 || DragHandle == 5)) || (odd && (DragHandle == 1 || DragHandle == 7));
    if (DragHandle % 2 == 0) {
      PtSizeY = SizeFrom(static_cast<double>(eNew) * PtSizeY / eOld);
      // Rounds to whole points with a minimum of one: 183 becomes 180.
      PtSizeY = std::max(SizeFrom((static_cast<double>(PtSizeY) + 5) / 10) * 10, 10);
      if (PtSizeX != 0) PtSizeX = SizeFrom(static_cast<double>(fNew) * PtSizeX / fOld);
    } else if (along) {
      if (PtSizeX == 0) PtSizeX = ToDevice(font, ToLogical(printer, ToDevice(printer, ToLogical(font, avgW, true), true), true), true);
      PtSizeX = SizeFrom(static_cast<double>(eNew) * PtSizeX / eOld);
    } else {
      // The width is fixed before the height changes, since a width of 0 would follow the new
      // height and the text would grow both ways.
      if (PtSizeX == 0) PtSizeX = avgW;
      PtSizeY = std::max(SizeFrom(static_cast<double>(fNew) * PtSizeY / fOld), 10);
    }
    if (PtSizeX != 0 && PtSizeX < 1) PtSizeX = 1;
    // The average width belongs to a height, so it is measured again before the scale is worked
    // out from it.
    avgW = std::max(AverageWidth720(dc, PtSizeY), 1);
    RecomputeScale = true;
    RescaleByDrag = false;
  }
  if (PtSizeX != 0 && PtSizeX < minX) PtSizeX = minX;
  // Raising the height to its minimum changes the average width as well.
  if (PtSizeY < minY) {
    PtSizeY = minY;
    avgW = std::max(AverageWidth720(dc, PtSizeY), 1);
  }
  Font.lfHeight = -ToDevice(printer, ToLogical(font, PtSizeY, false), false);
  // A width that was asked for is at least one dot; rounding it to 0 would silently select the
  // font's own width.
  Font.lfWidth = PtSizeX == 0 ? 0 : std::max(ToDevice(printer, ToLogical(font, PtSizeX, true), true), 1);
  if (RecomputeScale) {
    // A width of 60 against an average of 50 gives a scale of 120.
    ScaleFactor = PtSizeX == 0 ? 100 : std::max(SizeFrom(PtSizeX * 100.0 / avgW), 1);
    RecomputeScale = false;
  }
}

// Lays the text out in a fixed order: the lines are split, the font is sized, each line is
// measured, and the rectangle is fitted to the result. Each step reads what the one before it
// stored. Widths are added up in printer dots and converted to logical units when stored.
void TText::RecalcLayout() {
  // A warning from earlier is wiped here unless the text is hidden, so a caller that needs it must
  // read it first, as SetContentsFromClient does.
  if (Status != StatusHidden) Status = StatusNormal;
  SplitLines();
  MeasureDC measure(*this);
  TDC& dc = *measure.dc;
  const TXY& printer = PrinterScaleOf();
  LayoutFontSize(dc);
  // Curved text takes just the lines and the font size from here. The device has not been changed
  // yet, so there is nothing to restore, and NeedsLayout is left as it was.
  if (Kind == KindCurvedText) return;

  // Both units of Rotation end up as degrees from 0 to 359: a quarter turn value of 3 gives 270,
  // and so does -90 degrees.
  const int a = FontKind == WindowsFont ? ((Rotation % 360) + 360) % 360 : (((Rotation % 4) + 4) % 4) * 90;
  // Selects the printer axis for converting widths; text at any angle other than 0 and 180 uses
  // the vertical one.
  const bool horizontal = a % 180 == 0;
  LOGFONT f = Font;
  // GDI counts angles in tenths of a degree.
  f.lfEscapement = f.lfOrientation = a * 10;
  dc.SelectObject(TFont(f));
  const UINT alignBefore = dc.SetTextAlign(TA_BOTTOM | ((bRTL || Font.lfCharSet == 177 || Font.lfCharSet == 178) ? TA_RTLREADING : 0));

  // Widths of the single-byte codes come from the font cache, so a face is measured once per
  // printer and size.
  const std::string device = Label != nullptr ? Label->GetPrinter().GetInfo().Name : std::string();
  // These are the sizes LayoutFontSize has just settled, so the lookup has to come after it.
  const int32_t sizeKey[2] = {PtSizeX, PtSizeY};
  TFCInfo* entry = FontCache.Find(device.c_str(), Font.lfFaceName, sizeKey, Font.lfCharSet, Font.lfWeight > 400,
                                    Font.lfItalic != 0);
  if (entry == nullptr) {
    auto made = std::make_unique<TFCInfo>(device.c_str());
    std::memcpy(made->FaceName, Font.lfFaceName, sizeof made->FaceName);
    made->Size[0] = PtSizeX;
    made->Size[1] = PtSizeY;
    made->CharSet = Font.lfCharSet;
    made->Bold = Font.lfWeight > 400;
    made->Italic = Font.lfItalic != 0;
    std::array<ABC, 224> abc{};
    if (dc.GetCharABCWidths(32, 255, abc.data()))
      for (int c = 32; c < 256; ++c) made->Fill(c, abc[static_cast<size_t>(c - 32)]);
    // The pointer is taken first because the move leaves made empty; the entry itself stays at the
    // same address.
    entry = made.get();
    FontCache.Add(std::move(made));
  }
  auto abcOf = [&](char16_t ch) {
    if (ch < 0x100) return entry->Widths[ch];
    ABC abc{};
    dc.GetCharABCWidthsW(ch, ch, &abc);
    return abc;
  };

  // Character spacing in printer dots, within the font's limits.
  const int spRaw = ToDevice(printer, SpacingX, true);
  int sp = spRaw;
  // Two limits of 0 mean that no limit applies. The inner maximum keeps the upper bound from
  // falling below the lower one, which clamp does not allow.
  if (MinCharSpacing != MaxCharSpacing || MinCharSpacing != 0) sp = std::clamp(sp, MinCharSpacing, std::max(MinCharSpacing, MaxCharSpacing));
  if (PrinterFont && SpacingFollowsSize) {
    const auto& hl = ResizeData.HLayout.multipliers;
    const int32_t hi = ResizeData.HSizes.Current;
    // Spacing given for the smallest width grows with the step: 2 dots at a width of 20 become 4
    // at 40.
    if (hi >= 0 && static_cast<size_t>(hi) < hl.size() && hl.front() > 0) sp = sp * hl[static_cast<size_t>(hi)] / hl.front();
  }
  // An unchanged spacing on horizontal text keeps its exact logical value, which a trip through
  // dots could round.
  const int32_t spL = (sp == spRaw && horizontal) ? SpacingX : ToLogical(printer, sp, horizontal);

  int maxW = 0, maxH = 0;
  std::array<int, MaxLines> deviceWidth{};
  for (int i = 0; i < NumberOfLines; ++i) {
    LineWidth[i] = LineOffset[i] = 0;
    LineAdvances[i].clear();
    const std::u16string line = LineText(i);
    if (line.empty()) continue;
    SIZE ext{};
    dc.GetTextExtentPointW(line, ext);
    int w = ext.cx;
    // The gaps lie between characters, so five characters add four of them.
    w += ToDevice(printer, static_cast<int32_t>(line.size() - 1) * spL, true);
    maxH = std::max<int>(maxH, ext.cy);
    const ABC first = abcOf(line.front()), last = abcOf(line.back());
    // A negative A width means that the first character reaches left of its origin. With -3, the
    // line gets 3 dots wider and starts 3 dots further right, so that nothing sticks out of the
    // block.
    if (first.abcA < 0) {
      w -= first.abcA;
      LineOffset[i] = ToLogical(printer, -first.abcA, horizontal);
    }
    // The same on the right: the part of the last character beyond its advance is added to the
    // width.
    if (last.abcC < 0) w -= last.abcC;
    deviceWidth[static_cast<size_t>(i)] = w;
    LineWidth[i] = ToLogical(printer, w, horizontal);
    maxW = std::max(maxW, w);

    // Advances of each character, logical units; a shaped line gives each character the advance
    // of the glyph that shows it.
    std::vector<INT> dx(line.size() + 1, 0);
    SIZE whole{};
    dc.GetTextExtentExPointW(line, 0, nullptr, dx.data(), whole);
    auto& adv = LineAdvances[i];
    adv.resize(line.size());
    // The device returns running totals, so an advance is the difference of two neighbours: 10,
    // 25, 33 give 10, 15 and 8.
    int prev = 0;
    for (size_t j = 0; j < line.size(); ++j) {
      adv[j] = ToLogical(printer, dx[j] - prev, horizontal) + spL;
      prev = dx[j];
    }
    if (LineNeedsShaping(line)) {
      std::vector<UINT> order(line.size() + 1, 0);
      std::vector<INT> gdx(line.size() + 1, 0), caret(line.size() + 1, 0);
      std::vector<char16_t> glyphsOut(2 * line.size() + 1, 0);
      GCP_RESULTS r{};
      r.lpOrder = order.data();
      r.lpDx = gdx.data();
      r.lpCaretPos = caret.data();
      r.lpOutString = glyphsOut.data();
      // Going in, this is the room in the arrays; coming back, it is the number of glyphs made,
      // which is smaller when characters are joined.
      r.nGlyphs = static_cast<UINT>(line.size());
      // If shaping fails, the advances worked out above stay in place.
      if (dc.GetCharacterPlacementW(line, 0, r, GCP_REORDER | GCP_GLYPHSHAPE) != 0) {
        // A character folded into the glyph before it (a ligature) adds nothing of its own.
        std::vector<bool> used(line.size() + 1, false);
        for (size_t j = 0; j < line.size(); ++j) {
          const UINT g = order[j];
          // When two characters map to the same glyph, the first gets its advance and the second
          // gets only the character spacing.
          const bool fresh = g < r.nGlyphs && !used[g];
          if (g < used.size()) used[g] = true;
          adv[j] = (fresh ? ToLogical(printer, gdx[g], horizontal) : 0) + spL;
        }
      }
    }
  }
  // With nothing but empty lines, the height of a capital A stands in, so the block does not
  // collapse.
  if (maxH == 0) {
    SIZE ext{};
    dc.GetTextExtentPointW(u"A", ext);
    maxH = ext.cy;
  }
  // The extra width from a Shift drag is added before justification, so lines are aligned within
  // the enlarged block.
  maxW += ToDevice(printer, ExtraSize.x, true);
  for (int i = 0; i < NumberOfLines; ++i) {
    const int gap = maxW - deviceWidth[static_cast<size_t>(i)];
    // In a block 200 dots wide, a line of 140 leaves a gap of 60 and moves by 30 when centred or
    // by 60 when set right. The shift is added to the overhang offset already stored.
    if (Justification == 2) LineOffset[i] += ToLogical(printer, gap / 2, horizontal);
    else if (Justification == 3) LineOffset[i] += ToLogical(printer, gap, horizontal);
  }
  TextWidth = ToLogical(printer, maxW, horizontal);
  // Counted wide: a font of a damaged file may be as tall as the numbers go.
  const int64_t linesHigh = std::min<int64_t>(static_cast<int64_t>(maxH) * NumberOfLines, INT32_MAX);
  // The lines are converted as one sum, which avoids a rounding error per line. Three lines of 40
  // units with a spacing of 5 come to 130.
  TextHeight = BoundedLogical(static_cast<int64_t>(ToLogical(printer, static_cast<int32_t>(linesHigh), false)) +
                              static_cast<int64_t>(NumberOfLines - 1) * SpacingY);
  TextBlockOffset = 0;
  LineHeight = ToLogical(printer, maxH, false);

  // The angle within its quadrant is enough for the box around the turned text; in the second and
  // fourth quadrants width and height change roles. A block of 100 by 20 at 30 degrees needs 99 by
  // 69, including the margin of 2.
  const double rad = (a % 90) * M_PI / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  // Italic text gets 5 more units along its direction.
  const int x = Font.lfItalic ? 5 : 0;
  long W, H;
  if ((a >= 0 && a < 90) || (a >= 180 && a < 270)) {
    W = static_cast<long>(TextHeight * s + TextWidth * c + 0.5) + x + 2;
    H = static_cast<long>(std::abs(TextHeight) * c + TextWidth * s + 0.5) + 2;
  } else {
    W = static_cast<long>(std::abs(TextHeight) * c + TextWidth * s + 0.5) + 2;
    H = static_cast<long>(TextHeight * s + TextWidth * c + 0.5) + x + 2;
  }
  RectBeforeLayout = Rect;
  // On the first layout the rectangle takes the text's size from its top left corner, before the
  // text is aligned to its anchor.
  if (AnchorDefaulted) {
    AnchorDefaulted = false;
    Rect.right = Rect.left + W;
    Rect.bottom = Rect.top + H;
  }
  AlignToAnchorPoint(SIZE{static_cast<LONG>(W), static_cast<LONG>(H)});
  // Fonts without steps keep their extents here, exchanged on odd quarter turns so that they stay
  // along and across the text. For a font with steps these fields are indexes and must not be
  // overwritten.
  if (FontKind != SizeListFont) {
    const bool swap = RotateFlag != 255 && Rotation % 2 != 0;
    ResizeData.HSizes.Current = static_cast<int32_t>(swap ? H : W);
    ResizeData.VSizes.Current = static_cast<int32_t>(swap ? W : H);
  }
  // The device may be the label's own, so its alignment and font are put back for the next user.
  dc.SetTextAlign(alignBefore);
  dc.RestoreFont();
  NeedsLayout = false;
  // The text's rectangle may have changed, so a group in one of these two states has to fit itself
  // to its members again.
  if (Group != nullptr && (Group->ViewState == ViewNormal || Group->ViewState == ViewSelected)) Group->RecalcLayout();
}
