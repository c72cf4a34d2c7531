/*
 * Holds the state side of a text object: its starting font, copying, the saved record, replacing
 * the contents and hit testing. Save and Load walk the same fields in the same order, and settings
 * kept in numbered sub-streams get a fallback when Load does not find them. SetContents checks a
 * new value against the format, stores it and lays the text out at once, whereas copying and
 * loading leave the measuring for later by setting NeedsLayout. BackupContents and RestoreContents
 * bracket a temporary change of contents, and HitTest uses the same saved frame during editing.
 */
#include "objects/TText.h"

#include <algorithm>
#include <cstring>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "objects/LogicalBounds.h"
#include "objects/ObjectHelpers.h"
#include "objects/TObjectDefaults.h"
#include "printer/DriverFonts.h"
#include "printer/TSVisor.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TClipboard.h"
#include "platform/utility/DeviceScale.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TextHelpers.h"
#include "variables/TFormat.h"
#include "variables/TPicture.h"
#include "variables/TVar.h"

namespace {

// Load finds settings in stored labels by these numbers; a renumbered sub-stream would no longer
// be found in files written before.
constexpr int kStyleStream = 6;
constexpr int kMaskStream = 10;
constexpr int kStackedStream = 17;
constexpr int kWideStream = 19;
constexpr int kChosenFontStream = 24;
constexpr int kExtraSizeStream = 29;
constexpr int kOption56Stream = 56;
constexpr int kReservedStyleBytes = 58;

// Without a label the version is 29, past the limits at 25 and 27, so Save writes the scale factor
// and Load expects it.
int Version(const TLabelCore* label) { return label ? label->GetVersion() : 29; }

// Clearing the whole field first keeps leftovers of a longer name out of the 32 raw bytes that
// WriteFace stores; at most 31 bytes are copied, so a terminator remains. The source must not be
// the target itself, as it would be wiped before it is read.
void CopyFace(char* to, const char* from) {
  std::memset(to, 0, LF_FACESIZE);
  const size_t n = ::strnlen(from, LF_FACESIZE - 1);
  std::memcpy(to, from, n);
}

void WriteFontBytes(TIO& io, const LOGFONT& f) {
  io.WriteUChar(f.lfItalic, nullptr);
  io.WriteUChar(f.lfUnderline, nullptr);
  io.WriteUChar(f.lfStrikeOut, nullptr);
  io.WriteUChar(f.lfCharSet, nullptr);
  io.WriteUChar(f.lfOutPrecision, nullptr);
  io.WriteUChar(f.lfClipPrecision, nullptr);
  io.WriteUChar(f.lfQuality, nullptr);
  io.WriteUChar(f.lfPitchAndFamily, nullptr);
}

// The bytes carry no names, so the order here has to match WriteFontBytes exactly.
void ReadFontBytes(TIO& io, LOGFONT& f) {
  unsigned char b[8] = {};
  for (unsigned char& v : b) io.ReadUChar(v);
  f.lfItalic = b[0];
  f.lfUnderline = b[1];
  f.lfStrikeOut = b[2];
  f.lfCharSet = b[3];
  f.lfOutPrecision = b[4];
  f.lfClipPrecision = b[5];
  f.lfQuality = b[6];
  f.lfPitchAndFamily = b[7];
}

// The face is a 32-character text in the key=value and XML forms, 32 raw bytes otherwise.
void WriteFace(TIO& io, const char* face, bool asText) {
  if (asText) {
    char buffer[LF_FACESIZE + 1] = {};
    std::memcpy(buffer, face, LF_FACESIZE);
    io.WriteText(buffer, nullptr, true);
  } else {
    io.WriteBytes(face, LF_FACESIZE, nullptr);
  }
}

void ReadFace(TIO& io, char* face, bool asText) {
  if (asText) {
    char buffer[LF_FACESIZE + 1] = {};
    io.ReadText(buffer, LF_FACESIZE + 1);
    CopyFace(face, buffer);
  } else {
    io.ReadBytes(face, LF_FACESIZE);
    face[LF_FACESIZE - 1] = 0;  // a face from a file is never trusted to be terminated
  }
}

// Narrow text from a file is UTF-8 here; bytes that are not (an older file written in a code
// page) are read in the code page of the font's character set rather than kept as garbage.
TKadroContents SaneNarrow(const std::string& bytes, int charSet) {
  // Plain ASCII passes as UTF-8 and stays as it is. A lone byte E4 does not: with character set
  // 204 it is read in code page 1251 and becomes a Cyrillic letter.
  if (kadro::platform::IsValidUtf8(bytes)) return TKadroContents(bytes);
  const unsigned cp = CodePageOfCharset(charSet, false);
  if (auto converted = kadro::platform::ConvertEncoding(bytes, kadro::platform::CodePageName(cp ? cp : 1252), "UTF-8"))
    return TKadroContents(*converted);
  return TKadroContents(kadro::platform::Utf8ToUtf16(bytes));
}

// Wide text keeps its form; lone surrogates become U+FFFD so that every later conversion is exact.
TKadroContents SaneContents(const TKadroContents& c, int charSet) {
  if (!c.IsWide()) return SaneNarrow(c.Narrow(), charSet);
  return TKadroContents(kadro::platform::Utf8ToUtf16(kadro::platform::Utf16ToUtf8(c.Wide())));
}

}  // namespace

unsigned CodePageOfCharset(int charSet, bool printerSide) {
  // The two sides differ for two sets: 1, the default set, gives 0 on the printer side and so
  // leaves the choice to the system, and 222 is 1252 there instead of 874.
  switch (charSet) {
    case 0: return 1252;
    case 1: return printerSide ? 0 : 1252;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return printerSide ? 1252 : 874;
    case 238: return 1250;
    default: return 1252;
  }
}

TText::TText(TLabelCore* label, uint32_t id) : TObject(label, id) {
  InitDefaults();
  RectBeforeLayout = RECT{};
  MakeDefaultName(nullptr, false, nullptr);
}

TText::TText(TLabelCore* label, uint32_t id, int32_t x, int32_t y) : TObject(label, id) {
  InitDefaults();
  Rect = RECT{x, y, x + 100, y + 100};
  MakeDefaultName(nullptr, false, nullptr);
}

void TText::InitDefaults() {
  Kind = KindText;
  PtSizeY = GetDefaultFontSize();
  Font = LOGFONT{};
  // PtSizeY is in tenths of a point, 720 to the inch: 100 is 10 pt, about 42 dots at 300 dpi. The
  // minus sign makes Windows take the value as character height rather than cell height.
  if (Label != nullptr && Label->PrinterScale.ppmX > 0)
    Font.lfHeight = -ToDevice(Label->PrinterScale, ToLogical(MakeScale(720), PtSizeY, false), false);
  else
    Font.lfHeight = -10;
  Font.lfWeight = FW_NORMAL;
  Font.lfCharSet = 1;
  Font.lfOutPrecision = 4;
  Font.lfClipPrecision = 0x20;
  Font.lfQuality = 1;
  Font.lfPitchAndFamily = 2;
  CopyFace(Font.lfFaceName,
           GetDefaultPrinterFontName(Label ? Label->PrintDC.get() : nullptr,
                                     Label ? Label->GetVisor().GetPrinterLanguage() : 0)
               .c_str());
  ChosenFont = LOGFONT{};
  ChosenFont.lfCharSet = 1;
  CopyFace(ChosenFont.lfFaceName, Font.lfFaceName);
  RotateFlag = 255;
  // Text sizes go in whole printer dots. A text can be laid out before its font is bound to the
  // printer (a loaded clock text shows its value at once): its smallest size must then be one
  // dot too, not the general step of 100 that would blow a 10 pt text up to 35 pt.
  ResizeData.HLayout.step = 1;
  ResizeData.VLayout.step = 1;
}

// A copied text starts from the field initializers of the class, so a TText setting missing from
// this list falls back to its default in every clone. Line measurements and the contents backup
// are not in it; the copy constructor deals with them.
void TText::CopyBoundSettings(const TText& o) {
  Contents = o.Contents;
  DisplayText = o.DisplayText;
  SpacingX = o.SpacingX;
  SpacingY = o.SpacingY;
  MinCharSpacing = o.MinCharSpacing;
  MaxCharSpacing = o.MaxCharSpacing;
  SpacingFollowsSize = o.SpacingFollowsSize;
  PtSizeX = o.PtSizeX;
  PtSizeY = o.PtSizeY;
  DriverFontExtraHeight = o.DriverFontExtraHeight;
  TextWidth = o.TextWidth;
  TextHeight = o.TextHeight;
  ExtraSize = o.ExtraSize;
  std::memcpy(ScreenFaceName, o.ScreenFaceName, sizeof ScreenFaceName);
  DriverFontFlags = o.DriverFontFlags;
  DriverFontFlags2 = o.DriverFontFlags2;
  CopyLogFont(Font, o.Font);
  bInverse = o.bInverse;
  bMirror = o.bMirror;
  bRTL = o.bRTL;
  PrinterFont = o.PrinterFont;
  bStackedText = o.bStackedText;
  FontKind = o.FontKind;
  Justification = o.Justification;
  ScaleFactor = o.ScaleFactor;
  RecomputeScale = o.RecomputeScale;
  ApplyScale = o.ApplyScale;
  RescaleByDrag = o.RescaleByDrag;
  NumberOfLines = o.NumberOfLines;
  ContentsMask = o.ContentsMask;
  MaskCharacter = o.MaskCharacter;
  CopyLogFont(ChosenFont, o.ChosenFont);
  ChosenFontKind = o.ChosenFontKind;
  ChosenFontKept = o.ChosenFontKept;
  ChosenFontHeight = o.ChosenFontHeight;
  OptionFlag56 = o.OptionFlag56;
  RectBeforeLayout = o.RectBeforeLayout;
}

TText::TText(const TText& other) : TObject(other) {
  CopyBoundSettings(other);
  SplitLines();
  // No advances are carried over: the layout that NeedsLayout asks for measures them again.
  for (auto& a : LineAdvances) a.clear();
  NeedsLayout = true;
  BackupValid = false;
  ContentsNeedCodePage = false;
}

TText::~TText() = default;

// The paragraph, rich-text and curved-text objects keep their own default-object files.
std::string TText::GetDefaultsFileName() {
  const TObjectKindInfo* info = FindObjectKind(Kind);
  return info ? info->DefaultsFile : "DT.DOB";
}

HGLOBAL TText::GetDefaultsBlock(bool create) { return GetKindDefaultsBlock(Kind, create); }

void TText::ApplyDefaults() {
  TObject::ApplyDefaults();
  // There is no keyboard layout to take a character set from: text is Unicode here and the
  // default set (1) stays.
}

uint32_t TText::CheckVariableLink(int exportVariant) {
  const uint32_t answer = TObject::CheckVariableLink(exportVariant);
  if (answer != 0) return answer;
  if (Variable != nullptr && !IsPrinterNative() && exportVariant == 4) return 1254;
  return 0;
}

void TText::Save(TIO& io, bool defaultsOnly) {
  TObject::Save(io, defaultsOnly);
  const bool full = !defaultsOnly;
  const bool profile = Label != nullptr && Label->IsProfileMode();
  // A defaults record has no contents, and Load skips them under the same flag, since the fields
  // outside the sub-streams are found by position alone.
  if (full) {
    if (Contents.IsWide()) {
      std::u16string w = Contents.Wide();
      // The limit counts UTF-16 units, and cutting changes the object's own Contents, not just
      // what is written.
      if (w.size() > MaxStoredChars) {
        // Never cut between the two halves of a surrogate pair.
        size_t n = MaxStoredChars;
        if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] < 0xDC00) --n;
        Contents = TKadroContents(w.substr(0, n));
      }
    } else {
      const std::string n = Contents.Narrow();
      // Narrow text is widened here to count it: 3000 two-byte letters are 6000 bytes but 3000
      // units, and stay whole.
      const std::u16string w = kadro::platform::Utf8ToUtf16(n);
      if (w.size() > MaxStoredChars) {
        size_t k = MaxStoredChars;
        if (w[k - 1] >= 0xD800 && w[k - 1] < 0xDC00) --k;
        Contents = TKadroContents(kadro::platform::Utf16ToUtf8(w.substr(0, k)));
      }
    }
    std::string narrow = Contents.Narrow();
    // Load reads this field into 4096 bytes including the terminator, hence 4095. It may hold just
    // the beginning of a long text; the contents also go into sub-stream 19, which Load prefers.
    narrow = std::string(kadro::platform::CutUtf8(narrow, 4095));
    io.WriteText(narrow.c_str(), nullptr, true);
    io.WriteSubStream(kWideStream, [&] { io.WriteContents(Contents, nullptr); });
  }
  io.WriteInt(Font.lfHeight, nullptr);
  io.WriteInt(Font.lfWidth, nullptr);
  io.WriteInt(Font.lfEscapement, nullptr);
  // Load reads this value to keep its place and then uses the escapement for both angles.
  io.WriteInt(Font.lfOrientation, nullptr);
  io.WriteInt(Font.lfWeight, nullptr);
  WriteFontBytes(io, Font);
  WriteFace(io, Font.lfFaceName, profile && full);
  io.WriteLong(SpacingX, nullptr);
  io.WriteLong(SpacingY, nullptr);
  io.WriteInt(PtSizeX, nullptr);
  io.WriteInt(PtSizeY, nullptr);
  io.WriteBool(PrinterFont, nullptr);
  io.WriteInt(Justification, nullptr);
  // The version decides whether this field exists, so Load has to test the same limit to stay in
  // step.
  if (Version(Label) >= 27) io.WriteInt(ScaleFactor, nullptr);
  // A failure in these two sub-streams costs only their settings; the record goes on.
  try {
    io.WriteSubStream(kStyleStream, [&] {
      io.WriteBool(bInverse, nullptr);
      io.WriteBool(bMirror, nullptr);
      io.WriteBool(bRTL, nullptr);
      const uint8_t reserved[kReservedStyleBytes] = {};
      io.WriteBytes(reserved, kReservedStyleBytes, nullptr);
    });
  } catch (const TXIO&) {
    io.ResetCurrentStream();
  }
  try {
    io.WriteSubStream(kMaskStream, [&] {
      io.WriteString(ContentsMask, nullptr, true);
      io.WriteChar(MaskCharacter, nullptr);
    });
  } catch (const TXIO&) {
    io.ResetCurrentStream();
  }
  io.WriteSubStream(kStackedStream, [&] { io.WriteBool(bStackedText, nullptr); });
  io.WriteSubStream(kChosenFontStream, [&] {
    io.WriteLong(ChosenFont.lfHeight, nullptr);
    io.WriteLong(ChosenFont.lfWidth, nullptr);
    io.WriteLong(ChosenFont.lfEscapement, nullptr);
    io.WriteLong(ChosenFont.lfOrientation, nullptr);
    io.WriteLong(ChosenFont.lfWeight, nullptr);
    WriteFontBytes(io, ChosenFont);
    WriteFace(io, ChosenFont.lfFaceName, profile && full);
    io.WriteULong(ChosenFontKind, nullptr);
    io.WriteInt(ChosenFontHeight, nullptr);
  });
  io.WriteSubStream(kExtraSizeStream, [&] {
    io.WriteLong(ExtraSize.x, nullptr);
    io.WriteLong(ExtraSize.y, nullptr);
  });
  io.WriteSubStream(kOption56Stream, [&] { io.WriteBool(OptionFlag56, nullptr); });
}

void TText::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TObject::Load(io, defaultsOnly, keepNames);
  const bool full = !defaultsOnly;
  const bool profile = Label != nullptr && Label->IsProfileMode();
  const int version = Version(Label);
  std::string narrow;
  bool wideRead = false;
  TKadroContents wide;
  if (full) {
    std::vector<char> buffer(4096, 0);
    io.ReadText(buffer.data(), 4096);
    buffer.back() = 0;
    narrow = buffer.data();
    wideRead = io.ReadSubStream(kWideStream, [&] { io.ReadContents(wide); });
  }
  int v[5] = {};
  for (int& x : v) io.ReadInt(x);
  Font.lfHeight = v[0];
  Font.lfWidth = v[1];
  Font.lfEscapement = v[2];
  Font.lfOrientation = v[2];  // the orientation always follows the escapement
  Font.lfWeight = v[4];
  ReadFontBytes(io, Font);
  if (profile && full) std::memset(Font.lfFaceName, 0, LF_FACESIZE);
  ReadFace(io, Font.lfFaceName, profile && full);
  // The contents are settled after the font, because SaneContents needs the character set just
  // read.
  if (full) {
    if (wideRead) {
      Contents = SaneContents(wide, Font.lfCharSet);
      ContentsNeedCodePage = false;
    } else {
      // Without sub-stream 19 the bytes are kept as they came and flagged, instead of being
      // converted here.
      Contents = TKadroContents(narrow);
      ContentsNeedCodePage = true;
    }
  }
  long spacing = 0;
  io.ReadLong(spacing);
  SpacingX = 0;  // every read starts without character spacing
  io.ReadLong(spacing);
  SpacingY = BoundedLogical(spacing);
  int px = 0, py = 0;
  io.ReadInt(px);
  io.ReadInt(py);
  PtSizeX = px;
  PtSizeY = py;
  io.ReadBool(PrinterFont);
  int just = 0;
  io.ReadInt(just);
  Justification = just;
  // Before version 25 a width stored for a text outside a printer font is dropped; the test has to
  // wait until PrinterFont is read.
  if (version < 25 && !PrinterFont) PtSizeX = 0;
  // A defaulted anchor is derived from the justification: 3 gives anchor point 2, and 2 gives 1.
  // Afterwards a text without a line break, unless it is a paragraph, has its justification reset
  // to 0, so the reset must stay behind the two derivations.
  if (AnchorDefaulted) {
    if (Justification == 3) {
      AnchorPoint = 2;
      UnitsDirty = true;
    } else if (Justification == 2) {
      AnchorPoint = 1;
      UnitsDirty = true;
    }
    if (Contents.Narrow().find_first_of("\r\n") == std::string::npos && Kind != KindParagraph) Justification = 0;
  }
  if (version < 27) {
    RecomputeScale = true;
  } else {
    int scale = 100;
    io.ReadInt(scale);
    ScaleFactor = scale;
    RecomputeScale = false;
    if (defaultsOnly) ApplyScale = true;
  }
  // rtl starts from the present bRTL, and the fallback branch leaves bRTL alone too, so a missing
  // style sub-stream turns off inverse and mirror but not the reading direction.
  bool inv = false, mir = false, rtl = bRTL;
  if (io.ReadSubStream(kStyleStream, [&] {
        io.ReadBool(inv);
        io.ReadBool(mir);
        io.ReadBool(rtl);
        uint8_t reserved[kReservedStyleBytes];
        io.ReadBytes(reserved, kReservedStyleBytes);
      })) {
    bInverse = inv;
    bMirror = mir;
    bRTL = rtl;
  } else {
    bInverse = bMirror = false;
  }
  std::string mask;
  char maskChar = '*';
  if (io.ReadSubStream(kMaskStream, [&] {
        io.ReadString(mask);
        io.ReadChar(maskChar);
      })) {
    ContentsMask = mask;
    MaskCharacter = maskChar;
  } else {
    ContentsMask.clear();
    MaskCharacter = '*';
  }
  bool stacked = false;
  // The read must stand left of the && because it fills stacked before that is tested; an absent
  // sub-stream gives false.
  bStackedText = io.ReadSubStream(kStackedStream, [&] { io.ReadBool(stacked); }) && stacked;
  LOGFONT chosen{};
  unsigned long chosenKind = WindowsFont;
  int chosenHeight = 0;
  bool chosenRead = io.ReadSubStream(kChosenFontStream, [&] {
    long w[5] = {};
    for (long& x : w) io.ReadLong(x);
    chosen.lfHeight = static_cast<LONG>(w[0]);
    chosen.lfWidth = static_cast<LONG>(w[1]);
    chosen.lfEscapement = static_cast<LONG>(w[2]);
    chosen.lfOrientation = static_cast<LONG>(w[3]);
    chosen.lfWeight = static_cast<LONG>(w[4]);
    ReadFontBytes(io, chosen);
    ReadFace(io, chosen.lfFaceName, profile && full);
    io.ReadULong(chosenKind);
    io.ReadInt(chosenHeight);
  });
  // In a full record an empty face counts as no chosen font, and the fallback takes the font just
  // loaded; a defaults record may keep an empty face.
  if (chosenRead && full && chosen.lfFaceName[0] == 0) chosenRead = false;
  if (chosenRead) {
    CopyLogFont(ChosenFont, chosen);
    ChosenFontKind = static_cast<uint32_t>(chosenKind);
    ChosenFontHeight = chosenHeight;
  } else {
    CopyLogFont(ChosenFont, Font);
    ChosenFontKind = FontKind;
    ChosenFontHeight = PtSizeX;
  }
  long ex = 0, ey = 0;
  if (io.ReadSubStream(kExtraSizeStream, [&] {
        io.ReadLong(ex);
        io.ReadLong(ey);
      }))
    ExtraSize = POINT{static_cast<LONG>(ex), static_cast<LONG>(ey)};
  else
    ExtraSize = POINT{0, 0};
  bool option = false;
  OptionFlag56 = io.ReadSubStream(kOption56Stream, [&] { io.ReadBool(option); }) && option;
  NeedsLayout = true;
}

// --- contents ---------------------------------------------------------------------------------

bool TText::SetContents(const TKadroContents& text, int valueNumber, int slot) {
  // The cache serves a numbered value in production whose slot both vectors cover; other calls
  // skip it and report the contents as changed.
  const bool run = valueNumber >= 0 && ValueCache && Label != nullptr && Label->GetProduction() != nullptr &&
                   slot >= 0 && static_cast<size_t>(slot) < ValueCache->Texts.size() &&
                   static_cast<size_t>(slot) < ValueCache->Numbers.size();
  if (run) {
    TKadroContents& cached = ValueCache->Texts[static_cast<size_t>(slot)];
    int32_t& number = ValueCache->Numbers[static_cast<size_t>(slot)];
    if (number == valueNumber) {
      // Both comparisons are needed: the slot may hold this text while Contents has been replaced
      // in the meantime, by ApplyPicture for example.
      if (text == cached && text == Contents) return true;
      if (!(text == cached)) cached = text;
    } else {
      // A new number is compared with the slot's previous value: if number 4 brought A, number 5
      // with A again clears ContentsChanged and returns without a layout as long as Contents is
      // still A; number 6 with B sets it.
      number = valueNumber;
      ContentsChanged = !(text == cached);
      // The text is cached before the format has accepted it. After a refusal Contents still holds
      // the old text, so the same value fails the comparison with Contents and is checked again.
      cached = text;
      if (!ContentsChanged && text == Contents) return true;
    }
  } else {
    ContentsChanged = true;
  }
  // A value the printer fills in itself stands as it is: its in-band command is no text.
  if (Variable != nullptr && Variable->HasPrinterCommands) {
    Contents = text;
    RecalcLayout();
    return true;
  }
  if (Format != nullptr && (Variable == nullptr || Variable->InputType != VarPrinterClock)) {
    TPicture picture;
    // A refused value is reported with the format's name and leaves Contents and the layout as
    // they were. A printer clock's value does not come here.
    if (!Format->IsValidValue(text, &picture)) {
      ExtKadroError().AddEntry(15018, TKadroContents("FormatName=" + Format->Name.Narrow() + "\r\nValue=" + text.Narrow()));
      return false;
    }
  }
  Contents = text;
  RecalcLayout();
  return true;
}

void TText::ApplyPicture(int n) {
  char sample = '?';
  if (Format != nullptr) {
    sample = 0;
    // The first of these characters that the format takes as a complete value is used: a format
    // that takes digits alone refuses ? and X but accepts 9, so n = 4 gives 9999. If none fits,
    // the format supplies its own first character.
    for (char c : {'?', 'X', '9', 'x'}) {
      TPicture picture;
      if (Format->IsValidValue(TKadroContents(std::string(1, c)), &picture)) {
        sample = c;
        break;
      }
    }
    if (sample == 0) sample = static_cast<char>(Format->GetFirstChar(true, false));
  }
  // A negative n gives empty contents; without the bound its conversion to size_t would ask for a
  // huge string.
  Contents = TKadroContents(std::string(static_cast<size_t>(std::max(n, 0)), sample));
}

void TText::BackupContents() {
  ContentsBackup = Contents;
  SavedRect = Rect;
  SavedTextWidth = TextWidth;
  SavedTextHeight = TextHeight;
  for (int i = 0; i < MaxLines; ++i) {
    SavedLineWidth[i] = LineWidth[i];
    SavedLineLength[i] = LineLength[i];
    SavedLineOffset[i] = LineOffset[i];
    // Lines not in use save an empty vector, which drops advances left by an earlier backup with
    // more lines.
    SavedLineAdvances[i] = i < NumberOfLines ? LineAdvances[i] : std::vector<int32_t>{};
  }
  BackupValid = true;
}

void TText::RestoreContents() {
  // This counts the lines of the text being replaced, not of the backup. Below two, the saved
  // frame and measurements are put back without measuring; otherwise the restored text is laid out
  // again.
  const int linesBefore = NumberOfLines;
  Contents = ContentsBackup;
  if (linesBefore < 2) {
    Rect = SavedRect;
    TextWidth = SavedTextWidth;
    TextHeight = SavedTextHeight;
    SplitLines();
    for (int i = 0; i < NumberOfLines; ++i) {
      LineWidth[i] = SavedLineWidth[i];
      LineOffset[i] = SavedLineOffset[i];
      LineLength[i] = SavedLineLength[i];
      LineAdvances[i] = SavedLineAdvances[i];
      // Fits the vector to the line's length, so that each character has an entry; a negative
      // length counts as 0.
      LineAdvances[i].resize(static_cast<size_t>(std::max(LineLength[i], 0)));
    }
  } else {
    RecalcLayout();
  }
  BackupValid = false;
}

bool TText::CopyToClipboard(TClipboard& clipboard) {
  clipboard.SetClipboardData(CF_TEXT, Contents.Narrow());
  return true;
}

int TText::CountNonEmptyLines() const {
  int n = 0;
  for (int i = 0; i < NumberOfLines; ++i) n += LineLength[i] > 0;
  return n;
}

bool TText::HitTest(POINT p) {
  if (ViewState == ViewEditing) {
    RECT r = Rect;
    // The frame from before the change counts too: if the text shrank from a right edge of 500 to
    // 300, a click at 400 still hits. The right and bottom edges themselves lie outside.
    if (BackupValid) {
      r.left = std::min(r.left, SavedRect.left);
      r.top = std::min(r.top, SavedRect.top);
      r.right = std::max(r.right, SavedRect.right);
      r.bottom = std::max(r.bottom, SavedRect.bottom);
    }
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  }
  return TObject::HitTest(p);
}
