// Texts on a printer that runs our label-printer driver: a printer-resident font goes as the
// driver's text record, one per non-empty line; any other font as a bitmap.
#include <algorithm>
#include <cstring>

#include "label/TLabel.h"
#include "objects/TText.h"
#include "platform/core/TextConv.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TextHelpers.h"
#include "variables/TVar.h"

using kadro::platform::PutU16;

namespace {

constexpr uint16_t kUtf16Font = 0x1000;

// The index of the p-th line that has characters, or -1.
int NonEmptyLine(const TText& t, int p) {
  for (int i = 0; i < t.NumberOfLines; ++i)
    if (t.LineLength[i] > 0 && p-- == 0) return i;
  return -1;
}

}  // namespace

int TText::CountPrintPackets(TDC* screenDc) {
  if (Label == nullptr || !PrinterFont || Label->GetVisor().GetDriverVersion() < 3) return TObject::CountPrintPackets(screenDc);
  if (DeskTop.LabelExportMode && Variable != nullptr) return 1;
  if (NumberOfLines == 0) SplitLines();
  const int n = CountNonEmptyLines();
  if (n > 0) return n;
  const auto block4 = Label->GetVisor().GetInfoBlock4();
  return (block4[4] | block4[5] << 8) != 0 ? 1 : 0;
}

std::u16string TText::PacketText(int packet) const {
  const int line = NonEmptyLine(*this, packet);
  return line >= 0 ? LineText(line) : std::u16string();
}

std::vector<uint8_t> BuildTextRecord(const TText& t, int version, const std::vector<uint8_t>& text, uint16_t flags,
                                     int16_t spacing, uint16_t variableLines) {
  std::vector<uint8_t> r;
  const LOGFONT& f = t.Font;
  const size_t faceLength = ::strnlen(f.lfFaceName, LF_FACESIZE);
  auto u16 = [&](size_t at, int v) { PutU16(r, at, static_cast<uint16_t>(v)); };
  if (version >= 5) {
    const size_t header = version >= 9 ? 112 : 46;
    r.assign(header + text.size(), 0);
    u16(0, version >= 9 ? 113 : 47);
    std::memcpy(&r[2], f.lfFaceName, std::min<size_t>(faceLength, 32));
    u16(34, f.lfWidth);
    u16(36, f.lfHeight);
    u16(38, spacing);
    u16(40, t.Rotation);
    u16(42, flags);
    if (version >= 9) {
      u16(44, t.ScaleFactor);
      u16(46, variableLines);
      u16(110, static_cast<int>(text.size()));
    } else {
      u16(44, static_cast<int>(text.size()));
    }
    std::copy(text.begin(), text.end(), r.begin() + static_cast<long>(header));
  } else {
    r.assign(30 + text.size(), 0);
    u16(0, 31);
    std::memcpy(&r[2], f.lfFaceName, std::min<size_t>(faceLength, 16));
    u16(18, f.lfWidth);
    u16(20, f.lfHeight);
    u16(24, t.Rotation);
    u16(28, static_cast<int>(text.size()));
    std::copy(text.begin(), text.end(), r.begin() + 30);
  }
  return r;
}

int TText::Print(TDC& dc, const RECT& rect, int packet) {
  if (Label == nullptr) return 0;
  TSVisor& visor = Label->GetVisor();
  const int version = visor.GetDriverVersion();
  if (version < 3) {
    Paint(dc, Rect);
    return 0;
  }
  if (!PrinterFont) {
    PrintAsBitmap(dc, rect, GetPlaneColor(0));
    return 0;
  }
  if (NumberOfLines == 0) SplitLines();
  std::u16string text;
  bool whole = false;
  if (DeskTop.LabelExportMode && Variable != nullptr) {
    // The printer keeps a prompted variable itself: it gets the whole text.
    whole = Variable->InputType == VarPrompted;
  }
  if (whole) {
    text = Contents.Wide();
  } else {
    text = PacketText(DeskTop.LabelExportMode && Variable != nullptr ? 0 : packet);
  }
  LOGFONT printFont = Font;
  SizeFontFor(PrinterScaleOf(), printFont);
  Font.lfHeight = printFont.lfHeight;
  Font.lfWidth = printFont.lfWidth;

  // The text in logical (reading) order: the printer shapes and orders it itself.
  std::vector<uint8_t> bytes;
  if (static_cast<uint16_t>(DriverFontFlags) & kUtf16Font) {
    for (char16_t ch : text) {
      bytes.push_back(static_cast<uint8_t>(ch & 0xFF));
      bytes.push_back(static_cast<uint8_t>(ch >> 8));
    }
  } else {
    const std::string narrow = ContentsToCharset(TKadroContents(text), Font.lfCharSet);
    bytes.assign(narrow.begin(), narrow.end());
  }
  const auto block6 = visor.GetInfoBlock6();
  const uint16_t styles = static_cast<uint16_t>(block6[2] | block6[3] << 8);
  uint16_t flags = 0;
  if ((styles & 0x2) && Font.lfWeight > 400) flags |= 0x0002;
  if ((styles & 0x4) && Font.lfItalic) flags |= 0x0004;
  if (bInverse) flags |= 0x0008;
  if ((styles & 0x40) && Font.lfUnderline) flags |= 0x0040;
  if (bMirror) flags |= 0x0100;
  if ((styles & 0x400) && (styles & 0x800)) flags |= bRTL ? 0x0800 : 0x0400;
  if (static_cast<uint16_t>(DriverFontFlags) & kUtf16Font) flags |= 0x1000;
  if (AnchorPoint == 1 || AnchorPoint == 4 || AnchorPoint == 7) flags |= 0x4000;
  if (AnchorPoint == 2 || AnchorPoint == 5 || AnchorPoint == 8) flags |= 0x8000;
  uint16_t variableLines = 0;
  if (DeskTop.LabelExportMode && Variable != nullptr) variableLines = 1;
  const int16_t spacing = static_cast<int16_t>(ToDevice(PrinterScaleOf(), SpacingX, true));
  std::vector<uint8_t> record = BuildTextRecord(*this, version, bytes, flags, spacing, variableLines);
  auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
  PrinterEscapeChannel* channel = printDc ? printDc->Channel() : nullptr;
  if (channel == nullptr) return 0;
  int16_t reply = 0;
  visor.SendEscape(channel, DF_PrinterFontText, record, &reply);
  return 0;
}

int TText::PrepareDriverData(bool report) {
  if (Label == nullptr || !Label->GetVisor().HasDriverData()) return 0;
  if (!PrinterFont) {
    if (report) ExtKadroError().AddEntry(1337, TKadroContents(""));
    return 0;
  }
  if (!ContentsMask.empty()) return 0;
  if (TextFlags & 1) return 1;
  if (report) ExtKadroError().AddEntry(1337, TKadroContents(""));
  return 0;
}
