// Texts on a printer that runs our label-printer driver: a printer-resident font goes as the
// driver's text record, one per non-empty line; any other font as a bitmap.
#include <algorithm>
#include <cstring>
#include "variables/TLabelCore.h"
#include "objects/TText.h"
#include "platform/core/TextConv.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/ObjectDriverRecords.h"
#include "printer/PrinterTextBytes.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TextHelpers.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

using kadro::platform::PutU16;

namespace {

constexpr uint16_t kUtf16Font = 0x1000;

// The index of the p-th line that has characters, or -1.
int NonEmptyLine(const TText& t, int p) {
  for (int i = 0; i < t.NumberOfLines; ++i)
    if (t.LineLength[i] > 0 && p-- == 0) return i;
  return -1;
}

bool IsRightToLeftChar(char16_t c) { return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF); }

// A line in the order it is seen, its joined letters in their shaped forms, as the printer draws
// characters one after another from the left. A line with characters outside the 16-bit range
// goes as it is: the placement cannot give them back.
std::u16string VisualLine(TDC& dc, std::u16string_view line) {
  const bool rtl = std::any_of(line.begin(), line.end(), IsRightToLeftChar);
  const bool surrogates = std::any_of(line.begin(), line.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; });
  if (!rtl || surrogates) return std::u16string(line);
  std::vector<char16_t> shown(2 * line.size() + 1, 0);
  GCP_RESULTS r{};
  r.lpOutString = shown.data();
  r.nGlyphs = static_cast<UINT>(shown.size());
  if (dc.GetCharacterPlacementW(line, 0, r, GCP_REORDER | GCP_GLYPHSHAPE) == 0 || r.nGlyphs == 0)
    return std::u16string(line);
  return std::u16string(shown.data(), r.nGlyphs);
}

// Every line of a text (a whole multi-line value keeps its line breaks) in visual order.
std::u16string VisualOrder(TDC& dc, const LOGFONT& font, bool rtlReading, const std::u16string& text) {
  if (!std::any_of(text.begin(), text.end(), IsRightToLeftChar)) return text;
  dc.SelectObject(TFont(font));
  const UINT align = dc.SetTextAlign(dc.GetTextAlign() | (rtlReading ? TA_RTLREADING : 0));
  std::u16string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    out += VisualLine(dc, std::u16string_view(text).substr(start, end - start));
    size_t next = end;
    while (next < text.size() && (text[next] == u'\r' || text[next] == u'\n')) out.push_back(text[next++]);
    if (next == text.size()) break;
    start = next;
  }
  dc.SetTextAlign(align);
  dc.RestoreFont();
  return out;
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

RECT TText::GetPrintPacketRect(int packetIndex) {
  if (Label == nullptr || !PrinterFont || Label->GetVisor().GetDriverVersion() < 3) return TObject::GetPrintPacketRect(packetIndex);
  // One line, or the whole text for a printer that asks the value itself: the box.
  if (NumberOfLines <= 1 || (DeskTop.LabelExportMode && Variable != nullptr)) return TObject::GetPrintPacketRect(packetIndex);
  const int line = NonEmptyLine(*this, packetIndex);
  if (line < 0) return Rect;
  return LineRunRect(line, LineOffset[line], LineWidth[line]);
}

RECT TText::LineRunRect(int line, int32_t before, int32_t length) const {
  const int32_t h = LineHeight;
  const int32_t across = TextBlockOffset + line * (h + SpacingY);
  const RECT& b = Rect;
  switch (GetQuarterTurns()) {
    case 1: return RECT{b.left + across, b.bottom - before - length, b.left + across + h, b.bottom - before};
    case 2: return RECT{b.right - before - length, b.bottom - across - h, b.right - before, b.bottom - across};
    case 3: return RECT{b.right - across - h, b.top + before, b.right - across, b.top + before + length};
    default: return RECT{b.left + before, b.top + across, b.left + before + length, b.top + across + h};
  }
}

std::u16string TText::PacketText(int packet) const {
  const int line = NonEmptyLine(*this, packet);
  return line >= 0 ? LineText(line) : std::u16string();
}

std::vector<uint8_t> BuildTextRecord(const TText& t, int version, const std::vector<uint8_t>& text, uint16_t flags,
                                     int16_t spacing, uint16_t variableLines) {
  ObjectRecords::PrinterText r;
  r.DriverVersion = version;
  r.Face.assign(t.Font.lfFaceName, ::strnlen(t.Font.lfFaceName, LF_FACESIZE));
  r.Width = t.Font.lfWidth;
  r.Height = t.Font.lfHeight;
  r.Spacing = spacing;
  r.Rotation = t.Rotation;
  r.Styles = flags;
  r.ScaleFactor = t.ScaleFactor;
  r.LineCount = variableLines;
  r.Text = text;
  ObjectRecords::Record record = ObjectRecords::BuildPrinterText(r);
  return record ? std::move(record.Bytes()) : std::vector<uint8_t>{};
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
  if (DeskTop.LabelExportMode && Variable != nullptr && Label != nullptr) {
    // The printer asks a prompted value itself, also one that reaches the text through
    // concatenations of that one input: it gets the whole text. A fixed value is not asked.
    const TVars* vars = Label->GetVars();
    const TVar* source = vars ? FindVarByID(*vars, Variable->GetPromptSourceID()) : nullptr;
    const auto* prompted = dynamic_cast<const TPromptVar*>(source);
    whole = source != nullptr && source->InputType == VarPrompted && !(prompted && prompted->DefaultType == 2);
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

  // A text goes in the order it is typed and leaves the direction to the printer (the record's
  // direction flags). A paragraph's lines were wrapped by the program, which so owns their
  // placement: they go in the order they are seen, right-to-left runs turned and joined letters
  // shaped as on the screen.
  const bool utf16 = (static_cast<uint16_t>(DriverFontFlags) & kUtf16Font) && version >= 5;
  const bool seenOrder = utf16 && Kind == KindParagraph;
  if (seenOrder) text = VisualOrder(dc, Font, bRTL || Font.lfCharSet == 177 || Font.lfCharSet == 178, text);
  const std::vector<uint8_t> bytes = PrinterTextBytes(text, Font.lfCharSet, utf16, version);
  const uint16_t styles = visor.GetFontStyleWord();
  uint16_t flags = 0;
  if ((styles & 0x2) && Font.lfWeight > 400) flags |= 0x0002;
  if ((styles & 0x4) && Font.lfItalic) flags |= 0x0004;
  if (bInverse) flags |= 0x0008;
  if ((styles & 0x40) && Font.lfUnderline) flags |= 0x0040;
  if (bMirror) flags |= 0x0100;
  // Lines already in the order they are seen read from the left: a printer that orders text
  // itself must not turn them again.
  if ((styles & 0x400) && (styles & 0x800)) flags |= bRTL && !seenOrder ? 0x0800 : 0x0400;
  if (utf16) flags |= 0x1000;
  // The printer places the text from the column its anchor holds: a centre anchor (1, 4, 7)
  // or a right one (2, 5, 8); a value the printer fills itself is placed the same way.
  if (AnchorPoint == 1 || AnchorPoint == 4 || AnchorPoint == 7) flags |= 0x4000;
  if (AnchorPoint == 2 || AnchorPoint == 5 || AnchorPoint == 8) flags |= 0x8000;
  // A printer that asks the value itself needs to know how many lines to take.
  uint16_t variableLines = 0;
  if (DeskTop.LabelExportMode && Variable != nullptr)
    variableLines = Variable->MultiLine ? static_cast<uint16_t>(std::clamp<int32_t>(Variable->nLines, 1, 0xFFFF)) : 1;
  const int16_t spacing = static_cast<int16_t>(ToDevice(PrinterScaleOf(), SpacingX, true));
  std::vector<uint8_t> record = BuildTextRecord(*this, version, bytes, flags, spacing, variableLines);
  // A size or a text the record cannot hold fails the print rather than printing another size.
  if (record.empty()) return -1;
  auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc);
  PrinterEscapeChannel* channel = printDc ? printDc->Channel() : nullptr;
  if (channel == nullptr) return 0;
  int16_t reply = 0;
  // A record the driver refuses leaves the text off the label: the print fails, as for a record
  // that could not be built.
  return visor.SendEscape(channel, DF_PrinterFontText, record, &reply) < 0 ? -1 : 0;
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
