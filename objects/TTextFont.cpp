// Binding a text's font to its label's printer, and the sizing operations that depend on it.
#include <algorithm>

#include "objects/LogicalBounds.h"
#include <cstdio>
#include <cstring>
#include "variables/TLabelCore.h"
#include "objects/TText.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TWindow.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "printer/DriverFonts.h"
#include "printer/TKadroPrintDC.h"
#include "platform/print/RecordBytes.h"
#include "printer/TSVisor.h"
#include "services/StringResources.h"
#include "services/TextHelpers.h"
#include "variables/TFormat.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarFunction.h"
#include "variables/TVarLabelLink.h"
#include "services/MessageIds.h"

namespace {

// The index nearest to t in an ascending list: the first at least t, or the one before it when
// that is strictly nearer (a tie keeps the larger).
int32_t NearestIndex(const std::vector<int32_t>& list, int32_t t) {
  // An empty list gives 0, which is no valid index into it, so a caller has to know that the list
  // has entries before it uses the result as one.
  if (list.empty()) return 0;
  size_t i = 0;
  while (i < list.size() && list[i] < t) ++i;
  // A target above the last entry takes the last one.
  if (i == list.size()) return static_cast<int32_t>(list.size() - 1);
  // With entries 20 and 30, a target of 24 goes back to 20 because 4 is less than 6, while 25 is a
  // tie and stays at 30.
  if (i > 0 && t - list[i - 1] < list[i] - t) --i;
  return static_cast<int32_t>(i);
}

}  // namespace

// Maps Font to what the label's printer offers and takes over the kind, size steps, spacing limits
// and flags of the result. Attributes the mapped font cannot carry are then changed on the text
// itself. It marks the layout as stale without redoing it, so callers follow with PrepareRendering
// to place the size among the new steps, and with RecalcLayout.
void TText::RecalcContents() {
  if (ContentsNeedCodePage) {
    // Contents read without their wide form: the narrow bytes are in the font's code page when
    // they are not UTF-8 already.
    const std::string narrow = Contents.Narrow();
    // Bytes that already form valid UTF-8 are left alone, because converting them from the font's
    // code page would garble them.
    if (!narrow.empty() && !kadro::platform::IsValidUtf8(narrow)) {
      const unsigned cp = CodePageOfCharset(Font.lfCharSet, false);
      if (auto wide = kadro::platform::ConvertEncoding(narrow, kadro::platform::CodePageName(cp), "UTF-8"))
        Contents = TKadroContents(*wide);
      else
        Contents = TKadroContents(kadro::platform::Utf8ToUtf16(narrow));
    }
    // Cleared after the first pass, so a later change of character set does not convert the same
    // contents again.
    ContentsNeedCodePage = false;
  }
  // Kept because the mapping below may change the unit Rotation is stored in.
  const uint8_t rotateBefore = RotateFlag;
  // The lists must be empty for a font without size steps: PrepareRendering takes an empty width
  // list as the sign that the font scales freely.
  ResizeData.HLayout.Clear();
  ResizeData.VLayout.Clear();

  DriverFontInfo info;
  if (Label != nullptr) {
    std::unique_ptr<TDC> own;
    TDC* dc = Label->PrintDC != nullptr && Label->PrintDC->IsValid() ? Label->PrintDC.get() : nullptr;
    if (dc == nullptr) {
      // Without a valid printer device, a recording device of the same resolution stands in for
      // the mapping; own keeps it alive until the block ends.
      const TXY& s = PrinterScaleOf();
      own = std::make_unique<TRecordingDC>(TDeviceCaps::Printer(8, 8, s.dpiX, s.dpiY));
      dc = own.get();
    }
    Label->GetVisor().CreateDriverFont(*dc, Font, info, ChosenFont.lfFaceName, static_cast<int>(ChosenFontKind),
                                       PtSizeY);
  } else {
    info.Kind = WindowsFont;
  }
  PrinterFont = info.DriverFont;
  // A printer font without a size list counts as scalable, whatever other kind the driver
  // reported.
  FontKind = PrinterFont ? (info.Kind == SizeListFont ? SizeListFont : ScalablePrinterFont) : WindowsFont;
  // Sizes of printer fonts go in whole dots.
  ResizeData.HLayout.step = 1;
  ResizeData.VLayout.step = 1;
  if (FontKind == SizeListFont) {
    ResizeData.HLayout.SetArray(info.Widths.data(), static_cast<int>(info.Widths.size()));
    ResizeData.VLayout.SetArray(info.Heights.data(), static_cast<int>(info.Heights.size()));
    // A font whose widths the printer ties to its heights.
    ResizeData.KeepProportionsAlways = info.Widths.size() <= 1 || info.Widths.size() != info.Heights.size();
  } else {
    ResizeData.KeepProportionsAlways = false;
  }
  // The two spacing values of a Windows font are put in order here, while those of a printer font
  // are taken as reported.
  MinCharSpacing = PrinterFont ? info.Spacing1 : std::min(info.Spacing1, info.Spacing2);
  MaxCharSpacing = PrinterFont ? info.Spacing2 : std::max(info.Spacing1, info.Spacing2);
  SpacingFollowsSize = PrinterFont && info.SpacingFlag;
  std::memset(ScreenFaceName, 0, sizeof ScreenFaceName);
  DriverFontExtraHeight = PrinterFont ? info.Extra1 : 0;
  TextFlags = PrinterFont ? static_cast<uint16_t>(info.Extra2) : 0;
  DriverFontFlags = PrinterFont ? info.DriverValue : 0;
  DriverFontFlags2 = 0;
  if (!PrinterFont) FormatID = 0;

  // Only the first mapping after a font is chosen is remembered. Later mappings, on another
  // printer for example, leave ChosenFont as it was, so that RecalcSize can return to it.
  // SetFontName clears the flag to start over.
  if (!ChosenFontKept) {
    ChosenFontKind = FontKind;
    if (!info.Heights.empty() && FontKind == SizeListFont) ChosenFontHeight = info.Heights.front();
    CopyLogFont(ChosenFont, Font);
    ChosenFontKept = true;
  }
  if (!PrinterFont) HandPrinterClocksToProgram();
  DropPrinterCounterForCountedConcatInput();
  if (Variable != nullptr && Label != nullptr) Variable->BindPrinterClock(Label);

  // Character spacing within the font's limits.
  const TXY& printer = PrinterScaleOf();
  // The comparison is made in printer dots, but SpacingX is written only when it lies outside the
  // limits, so a value within them is not altered by rounding there and back.
  const int sp = ToDevice(printer, SpacingX, true);
  if (sp < MinCharSpacing) SpacingX = ToLogical(printer, MinCharSpacing, true);
  else if (sp > MaxCharSpacing) SpacingX = ToLogical(printer, MaxCharSpacing, true);
  // A font whose width follows its height takes no width scale: the next layout puts it back
  // to the font's own width.
  if (ResizeData.KeepProportionsAlways && ScaleFactor != 100) {
    ApplyScale = true;
    ScaleFactor = 100;
  }
  if (PrinterFont && Label != nullptr) {
    // A printer font keeps underline, inverse and mirror only if the style word has the bit for
    // it. The attribute itself is cleared, so going back to a Windows font does not bring it back.
    const uint16_t styles = Label->GetVisor().GetFontStyleWord();
    if (!(styles & 0x40)) Font.lfUnderline = 0;
    if (!(styles & 0x8)) bInverse = false;
    if (!(styles & 0x100)) bMirror = false;
  }
  if (Label != nullptr) {
    // An identifier the label does not know falls back to format 0.
    Format = FindLabelFormat(Label, FormatID);
    if (Format == nullptr) {
      FormatID = 0;
      Format = FindLabelFormat(Label, 0);
    }
  }
  // The flag also tells the unit of Rotation: with 255 it is in degrees, with 7 in quarter turns
  // from 0 to 3.
  if (FontKind == WindowsFont) {
    RotateFlag = 255;
    ResizeFlag = 255;
  } else {
    RotateFlag = 7;
    ResizeFlag = ResizeData.KeepProportionsAlways ? 0x55 : 255;
  }
  if (RotateFlag != rotateBefore) {
    if (RotateFlag == 255) {
      // Values below 4 are quarter turns, so 3 becomes 270; larger values are taken as degrees
      // already.
      if (Rotation < 4) Rotation *= 90;
    } else {
      // The angle is first brought into 0 to 359, so -90 counts as 270 and becomes 3. It then goes
      // to the nearest quarter turn: 44 gives 0, 45 gives 1 and 315 gives 0 again.
      const int a = ((Rotation % 360) + 360) % 360;
      Rotation = a < 45 ? 0 : a < 135 ? 1 : a < 225 ? 2 : a < 315 ? 3 : 0;
    }
  }
  NeedsLayout = true;
  ResizeData.HSizes.Recalc(ResizeData.HLayout, 2);
  ResizeData.VSizes.Recalc(ResizeData.VLayout, 2);
}

void TText::HandPrinterClocksToProgram() {
  // A clock the printer would keep needs a printer font; without one the program computes it,
  // also the clocks that feed a GS1-128 function whose output the text shows.
  if (Variable == nullptr) return;
  // A clock shown directly is done after this step, since its new type fails the next test.
  if (Variable->InputType == VarPrinterClock) Variable->InputType = VarClock;
  if (Variable->InputType != VarFunctionOutput) return;
  TVarFunction* source = Variable->GetSourceFunction();
  if (source == nullptr || source->OperatorKind != OpGs1128) return;
  for (TVar* input : source->InVars)
    if (input != nullptr && input->InputType == VarPrinterClock) input->InputType = VarClock;
}

void TText::DropPrinterCounterForCountedConcatInput() {
  // A counted prompt inside a concatenation can only be counted by the printer when it keeps
  // variables itself or the font counts inside texts.
  constexpr uint16_t kCountsInTexts = 0x2;
  if (Variable == nullptr || !PrinterCounter || Variable->InputType != VarPrompted || Label == nullptr) return;
  for (TVarFunction* f : varlink::Functions(Label)) {
    // The first concatenation that takes this variable as input decides; the return below ends the
    // search even when the counter is kept.
    if (f->OperatorKind != OpConcatenation || !f->HasInput(Variable->ID)) continue;
    const auto* prompted = dynamic_cast<const TPromptVar*>(Variable);
    if (prompted != nullptr && prompted->VarIncrement.IncrementType != 0 && !varlink::UsePrinterSideVariables(Label) &&
        !(TextFlags & kCountsInTexts))
      PrinterCounter = false;
    return;
  }
}

// Goes back to the chosen font when Font no longer carries its face, and maps it again for the
// current printer and size. This gives the chosen face another chance after a change, and the
// mapping may replace it again.
void TText::RecalcSize() {
  TObject::RecalcSize();
  if (std::strncmp(Font.lfFaceName, ChosenFont.lfFaceName, LF_FACESIZE) != 0) {
    CopyLogFont(Font, ChosenFont);
    FontKind = ChosenFontKind;
    RecalcContents();
    PrepareRendering(false);
  }
  // A variable can stay on the printer only while the driver says that the printer keeps values.
  if (GetPrinterSideVariable() && Label != nullptr) {
    if (!Label->GetVisor().HasDriverFlag(TSVisor::KeepsValues)) SetPrinterSideVariable(false);
  }
}

// Converts between the point sizes and the sizes in ResizeData, in a direction set by the flag.
// Without a drag the point sizes decide and Current is derived from them; after a drag the chosen
// steps decide and the point sizes are derived. Current is an index for a font with size steps,
// but a logical extent for a font that scales freely.
void TText::PrepareRendering(bool afterDrag) {
  const TXY font = FontScale();
  const TXY& printer = PrinterScaleOf();
  const bool isH = IsHorizontal();
  const std::vector<int32_t>& hl = ResizeData.HLayout.multipliers;
  const std::vector<int32_t>& vl = ResizeData.VLayout.multipliers;
  if (!afterDrag) {
    if (hl.empty()) {
      // The text height is that of its lines plus the gaps between them, so three lines take three
      // heights and two spacings. The sum is made in 64 bits because the product can exceed 32.
      ResizeData.VSizes.Current = BoundedLogical(static_cast<int64_t>(ToLogical(font, PtSizeY, !isH)) * std::max(NumberOfLines, 1) +
                                                 static_cast<int64_t>(std::max(NumberOfLines, 1) - 1) * SpacingY);
      ResizeData.HSizes.Current = ToLogical(font, PtSizeX, isH);
      return;
    }
    // One dot is taken off before the search, which favours the smaller step: with steps of 20 and
    // 30 dots, a size of 25 dots searches for 24 and gets 20.
    const int32_t tv = ToDevice(printer, ToLogical(font, PtSizeY, !isH), !isH) - 1;
    ResizeData.VSizes.Current = NearestIndex(vl, tv);
    if (PtSizeX != 0) {
      const int32_t th = ToDevice(printer, ToLogical(font, PtSizeX, true), isH) - 1;
      ResizeData.HSizes.Current = NearestIndex(hl, th);
      // The width is written back as that of the step found, so PtSizeX holds what the printer can
      // print.
      PtSizeX = ToDevice(font, ToLogical(printer, hl[static_cast<size_t>(ResizeData.HSizes.Current)], isH), true);
    } else {
      // The width step follows the height step, corrected towards the nearer width.
      int32_t i = std::min<int32_t>(ResizeData.VSizes.Current, static_cast<int32_t>(hl.size()) - 1);
      // With a height target of 24 and widths of 20 and 32, height step 1 is corrected to width
      // step 0, because 20 is nearer. PtSizeX stays 0, so the width goes on following the height.
      if (i > 0 && tv - hl[static_cast<size_t>(i - 1)] < hl[static_cast<size_t>(i)] - tv) --i;
      ResizeData.HSizes.Current = i;
    }
    return;
  }
  // For a font without steps the flag stays set, and LayoutFontSize scales the point sizes from
  // the dragged rectangle instead.
  if (RescaleByDrag && !hl.empty()) {
    const auto vi = static_cast<size_t>(std::clamp<int32_t>(ResizeData.VSizes.Current, 0, static_cast<int32_t>(vl.size()) - 1));
    const auto hi = static_cast<size_t>(std::clamp<int32_t>(ResizeData.HSizes.Current, 0, static_cast<int32_t>(hl.size()) - 1));
    if (!vl.empty()) PtSizeY = ToDevice(font, ToLogical(printer, vl[vi], !isH), false);
    PtSizeX = ToDevice(font, ToLogical(printer, hl[hi], isH), true);
    RescaleByDrag = false;
  }
}

void TText::RemeasureForPrinter(bool afterDrag) {
  PrepareRendering(afterDrag);
  NeedsLayout = true;
}

// True when the printer's font of fixed sizes stands in for a face that was chosen as a Windows or
// scalable font.
bool TText::PrinterReplacedFont() const {
  return PrinterFont && std::strncmp(Font.lfFaceName, ChosenFont.lfFaceName, LF_FACESIZE) != 0 &&
         FontKind == SizeListFont && (ChosenFontKind == WindowsFont || ChosenFontKind == ScalablePrinterFont);
}

// Makes the text one size larger or smaller. Sizes are handled in whole points here, while PtSizeY
// holds tenths of a point, so 125 counts as 13 points.
void TText::Edit(bool grow) {
  const int c = (PtSizeY + 5) / 10;
  int size = c;
  if (FontKind != SizeListFont) {
    // A size under 4 points does not change in either direction, and 4 points does not shrink.
    if (c < 4 || (c == 4 && !grow)) {
      size = c;
    } else if (c < 72 || (c == 72 && !grow)) {
      size_t j = 0;
      while (j < FontSizeSteps.size() && FontSizeSteps[j] < c) ++j;
      if (grow && j < 18) size = FontSizeSteps[j + 1];
      else if (!grow && c > 4) size = FontSizeSteps[j - 1];
      else size = FontSizeSteps[j];
    } else if (c <= 105) {
      // From just above the table up to 105 points, a step is 8 points.
      size = grow ? c + 8 : c - 8;
    } else {
      int n = 0, s = 0;
      // Above that the step grows with the size: 110 points ends with n at 1 and grows by 11 to
      // 121, and 121 ends with n at 2 and grows by 12 to 133.
      while (c > 106 + s) {
        ++n;
        s += n + 10;
      }
      size = grow ? c + n + 10 : c - (n + 10);
    }
  } else {
    const auto& vl = ResizeData.VLayout.multipliers;
    const TXY font = FontScale();
    const TXY& printer = PrinterScaleOf();
    auto points = [&](int32_t v) { return (ToDevice(font, ToLogical(printer, v, false), false) + 5) / 10; };
    // The step is found by its rounded point size, and its neighbour gives the new size. At either
    // end of the list, or when no step matches, the size stays as it is.
    for (size_t i = 0; i < vl.size(); ++i) {
      if (points(vl[i]) != c) continue;
      if (grow && i + 1 < vl.size()) size = points(vl[i + 1]);
      else if (!grow && i > 0) size = points(vl[i - 1]);
      else size = points(vl[i]);
      break;
    }
  }
  ResizeData.HLayout.Clear();
  ResizeData.VLayout.Clear();
  // A width of its own is given up, so the width follows the new height.
  PtSizeX = 0;
  PtSizeY = size * 10;
  // The mapping has to come first, since it refills the step lists in which RemeasureForPrinter
  // looks up the new size.
  RecalcContents();
  RemeasureForPrinter(false);
}

void TText::SaveTrackRects() {
  TObject::SaveTrackRects();
  // AdjustDrag adds the whole distance dragged to this value at every move, so the extra size does
  // not pile up from one move to the next.
  ExtraSizeAtDragStart = ExtraSize;
}

void TText::AdjustDrag(POINT& delta) {
  TObject::AdjustDrag(delta);
  // With Shift held, dragging an odd-numbered handle enlarges the block around the text and leaves
  // the font size alone.
  if ((kadro::platform::GetKeyState(VK_SHIFT) & 0x8000) && DragHandle % 2 == 1) {
    LONG dx = (TrackRect.right - TrackRect.left) - (SavedRect.right - SavedRect.left);
    LONG dy = (TrackRect.bottom - TrackRect.top) - (SavedRect.bottom - SavedRect.top);
    // ExtraSize is kept along and across the text, so the two differences change places on a
    // quarter turn.
    if (GetQuarterTurns() % 2) std::swap(dx, dy);
    if (dx != 0) {
      // The extra size cannot go below zero: starting from 30, a drag of -50 gives 0.
      ExtraSize.x = std::max<LONG>(ExtraSizeAtDragStart.x + dx, 0);
      ExtraSize.y = std::max<LONG>(ExtraSizeAtDragStart.y + dy, 0);
      NeedsLayout = true;
      return;
    }
  }
  // A font with size steps uses up this flag in the call below; for other fonts it waits for the
  // next layout.
  RescaleByDrag = true;
  PrepareRendering(true);
  NeedsLayout = true;
}

void TText::Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TObject::Rotate90(left, top, right, bottom);
  // A printer with different resolutions across and down measures the turned text differently, so
  // the layout is redone; with equal resolutions it is not repeated here.
  if (Label != nullptr && Label->PrinterScale.dpiX != Label->PrinterScale.dpiY) RecalcLayout();
}

void TText::GetStatusText(std::string& text) {
  int v = PtSizeY;
  if (!ResizeData.HLayout.multipliers.empty() && !ResizeData.VLayout.multipliers.empty()) {
    const auto& vl = ResizeData.VLayout.multipliers;
    const auto vi = static_cast<size_t>(std::clamp<int32_t>(ResizeData.VSizes.Current, 0, static_cast<int32_t>(vl.size()) - 1));
    // For a font with steps, the size shown is that of the step in use, which can differ from
    // PtSizeY.
    v = ToDevice(FontScale(), ToLogical(PrinterScaleOf(), vl[vi], !IsHorizontal()), false);
    // Rounded to whole points, still in tenths: 118 becomes 120 and is shown as 12.
    v = (v + 5) / 10 * 10;
  }
  std::string base;
  TObject::GetStatusText(base);
  char size[32];
  std::snprintf(size, sizeof size, " %dPt ", (v + 5) / 10);
  text = LoadResString(Msg::Text) + ": " + Font.lfFaceName + size + base;
}
