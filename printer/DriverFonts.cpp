// Binding a text's font to the fonts of its printer, with the answers of our driver.
#include "printer/DriverFonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/TDC.h"
#include "platform/print/RecordBytes.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "platform/core/Locale.h"
#include "platform/core/TextConv.h"

using kadro::platform::GetI16;
using kadro::platform::PutI16;
using kadro::platform::PutU16;

namespace {

// Clearing the whole buffer first and copying at most room - 1 bytes leaves the name
// zero-terminated even when it has to be cut.
void SetFace(char* to, const char* from, size_t room) {
  std::memset(to, 0, room);
  const size_t n = ::strnlen(from, room - 1);
  std::memcpy(to, from, n);
}

// Equal values are kept, a new one going behind those already there: 12 put into 8, 12, 16 gives
// 8, 12, 12, 16.
void InsertAscending(std::vector<int32_t>& list, int32_t v) {
  list.insert(std::upper_bound(list.begin(), list.end(), v), v);
}

void ResetResult(DriverFontInfo& r, const TEXTMETRIC& tm) {
  r.DriverFont = false;
  r.FixedSize = true;
  r.Code = 0;
  r.Spacing1 = r.Spacing2 = 0;
  r.SpacingFlag = false;
  r.HeightCorrection = tm.tmInternalLeading;
  r.DriverValue = 0;
}

}  // namespace

// Bits above the low byte are ignored, and a low byte with several bits set matches no case: 0x05
// gives 1, not 0 or 204.
BYTE CharSetOfCodePageBits(DWORD codePageBits) {
  switch (codePageBits & 0xFF) {
    case 0x01: return 0;
    case 0x02: return 238;
    case 0x04: return 204;
    case 0x08: return 161;
    case 0x10: return 162;
    case 0x20: return 177;
    case 0x40: return 178;
    case 0x80: return 186;
    default: return 1;
  }
}

// A true result does not mean that the driver knows the font; callers read that from DriverFont.
// Without a visor, driver data or channel nothing is sent and the font counts as a screen font.
bool AskDriverAboutFont(DriverFontInfo& r, const LOGFONT& lf, const TEXTMETRIC&) {
  if (r.Visor == nullptr || !r.Visor->HasDriverData() || r.Channel == nullptr) {
    r.FixedSize = true;
    r.DriverFont = false;
    return true;
  }
  r.DriverFont = true;
  const int version = r.Visor->GetDriverVersion();
  // The driver version fixes the record size and with it every offset below: version 4 gets 68
  // bytes, with 16 bytes of face name from offset 4 and the fields from 20; version 5 gets 128
  // bytes, with 32 bytes of name and the fields from 68.
  const size_t layout = version < 3 ? 26 : version < 5 ? 68 : 128;
  std::vector<uint8_t> p(layout, 0);
  PutU16(p, 0, static_cast<uint16_t>(layout));
  const bool wide = layout == 128;
  const size_t faceRoom = wide ? 32 : 16;
  for (size_t i = 0; i < faceRoom && lf.lfFaceName[i]; ++i) p[4 + i] = static_cast<uint8_t>(lf.lfFaceName[i]);
  if (wide) p[36] = 0;
  const size_t base = wide ? 68 : 20;
  // The code field starts as -1, so a driver that leaves it untouched is read below as one that
  // does not know the font.
  PutI16(p, base, -1);
  int16_t reply = 0;
  // The record carries the question out and the answer back, so every field read after this call
  // comes from the driver or is still the zero or -1 put there above.
  if (r.Visor->SendEscape(r.Channel, DF_FontInfo, p, &reply) < 0) {
    r.DriverFont = false;  // a driver that fails the question leaves the font a screen font
    return true;
  }
  if (wide && GetI16(p, 2) < 0) return false;
  if (reply < 0) r.DriverFont = false;
  // The shorter replies are read as the long one: their fields sit 48 bytes earlier.
  const int16_t code = GetI16(p, base);
  if (code == -1) {
    r.FixedSize = true;
    r.Code = 0;
    r.DriverFont = false;
    return true;
  }
  r.HeightCorrection = wide ? GetI16(p, 120) : 0;
  r.DriverValue = GetI16(p, base + 4);
  r.FixedSize = GetI16(p, base + 2) == 0;
  r.Code = code;
  // The 26-byte record ends with the field at base + 4 (20 + 4 + 2 = 26); the spacing and size
  // fields would lie beyond it, so both size lists stay as they were.
  if (version < 3) return true;
  r.Spacing1 = GetI16(p, base + 42);
  r.Spacing2 = GetI16(p, base + 44);
  r.SpacingFlag = GetI16(p, base + 46) != 0;
  // The lower bound of 1 keeps a missing or zero base size from turning every product below into
  // 0. The height in a LOGFONT may be negative, hence the absolute value.
  const int baseW = std::max<int>(wide ? GetI16(p, 116) : lf.lfWidth, 1);
  const int baseH = std::max<int>(wide ? GetI16(p, 118) : std::abs(lf.lfHeight), 1);
  r.Widths.clear();
  r.Heights.clear();
  if (GetI16(p, base + 6) != 0) {
    r.Widths.push_back(baseW);
    r.Heights.push_back(baseH);
    r.Raster = false;
  } else {
    // The clamp to 15 keeps each list inside its place in the record: width multipliers fill base
    // + 10 to base + 24, the height count follows at base + 25, height multipliers fill base + 27
    // to base + 41, and the spacing starts at base + 42.
    const int nw = std::clamp<int>(GetI16(p, base + 8), 0, 15);
    const int nh = std::clamp<int>(GetI16(p, base + 25), 0, 15);
    for (int i = 0; i < nw; ++i) r.Widths.push_back(baseW * p[base + 10 + static_cast<size_t>(i)]);
    // The correction comes off before multiplying: a base height of 20 with a correction of 2 and
    // multipliers 1, 2, 3 gives 18, 36, 54. The order is the driver's own; nothing is sorted here.
    for (int i = 0; i < nh; ++i) r.Heights.push_back((baseH - r.HeightCorrection) * p[base + 27 + static_cast<size_t>(i)]);
    // A font the printer does not scale freely offers exactly these sizes.
    r.Raster = r.FixedSize && !r.Heights.empty();
  }
  if (wide) {
    SetFace(r.DriverName, reinterpret_cast<const char*>(&p[36]), sizeof r.DriverName);
    r.Extra1 = GetI16(p, 122);
    r.Extra2 = GetI16(p, 124);
  }
  return true;
}

// State builds up in the result over the calls of one enumeration, so the caller must start with a
// fresh one. Only a font whose sizes have to be gathered from the metrics asks for the next call;
// a TrueType font, a non-raster font or a size list from the driver settles the matter at once.
int EnumAllFonts(const LOGFONT& lf, const TEXTMETRIC& tm, int fontType, DriverFontInfo& r) {
  ++r.Seen;
  const bool first = r.Seen == 1;
  if ((lf.lfWeight == r.Template.lfWeight && lf.lfItalic == r.Template.lfItalic) || (fontType & TRUETYPE_FONTTYPE)) {
    ++r.Matched;
    r.Template.lfPitchAndFamily = lf.lfPitchAndFamily;
  } else if (first) {
    r.FirstWeight = lf.lfWeight;
    r.FirstItalic = lf.lfItalic;
  }
  // Set before the driver is asked, because its answer may replace this value.
  r.Raster = (fontType & RASTER_FONTTYPE) != 0;
  // Once a size has been gathered, later calls skip the reset and the question; resetting again
  // would drop what the driver said about the face.
  if (r.Widths.empty()) {
    ResetResult(r, tm);
    if (fontType & DEVICE_FONTTYPE) AskDriverAboutFont(r, lf, tm);
  }
  if (fontType & TRUETYPE_FONTTYPE) {
    r.FixedSize = false;
    r.Kind = 3;
    return 0;
  }
  if (!r.Raster) {
    if (!r.DriverFont) r.FixedSize = lf.lfOutPrecision == 1;
    r.Kind = 2;
    return 0;
  }
  // Each call adds one size to both lists. They are sorted independently, so a width and a height
  // at the same index need not belong to the same font size.
  if (!r.DriverFont || r.Heights.empty()) {
    InsertAscending(r.Widths, tm.tmAveCharWidth);
    InsertAscending(r.Heights, tm.tmHeight);
    r.Kind = 1;
    return 1;
  }
  r.Kind = 1;
  return 0;
}

// The font is both request and result: on return it describes the face actually bound, and r
// describes how that face behaves. The face itself is tried first, then a substitute among the
// listed fonts, then the default printer face in a second round, and finally Arial, which is
// accepted without enumerating.
void TSVisor::CreateDriverFont(TDC& dc, LOGFONT& font, DriverFontInfo& r, const char* familyHint, int wantedKind,
                               int wantedPoints) {
  const LOGFONT requested = font;
  for (int attempt = 0; attempt < 2; ++attempt) {
    r = DriverFontInfo{};
    r.Visor = this;
    r.KadroDriver = HasDriverData();
    if (auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc)) r.Channel = printDc->Channel();
    r.Template = font;
    auto enumerate = [&] {
      dc.EnumFontFamilies(font.lfFaceName, [&](const LOGFONT& lf, const TEXTMETRIC& tm, int type) {
        return EnumAllFonts(lf, tm, type, r) != 0;
      });
    };
    enumerate();
    // The face exists but not in the style asked for, so the style of its first listed font is
    // taken and the face enumerated again: bold 700 on a face that has just 400 is bound as 400.
    // The result starts afresh, or sizes gathered in the first run would be listed twice.
    if (r.Seen > 0 && r.Matched == 0) {
      r.Template.lfWeight = r.FirstWeight;
      r.Template.lfItalic = r.FirstItalic;
      const LOGFONT kept = r.Template;
      r = DriverFontInfo{};
      r.Visor = this;
      r.KadroDriver = HasDriverData();
      if (auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc)) r.Channel = printDc->Channel();
      r.Template = kept;
      enumerate();
    }
    bool found = r.Seen > 0;
    // The hint merely has to be non-null to allow the search; FindDriverFont does not read its
    // text.
    if (!found && familyHint != nullptr && DeskTop.FontConversion) {
      LOGFONT substitute = r.Template;
      found = FindDriverFont(dc, familyHint, substitute, wantedKind, r, wantedPoints);
      // FindDriverFont leaves the template in the result as it was, so its choice has to be
      // carried over from the substitute.
      if (found) r.Template = substitute;
    }
    if (found) {
      font = r.Template;
      // Equal limits on a font the driver does not know leave no range, so one is derived from the
      // size: a width of 12 gives -6 to 99, a width of 0 with a height of -30 gives -15 to 99.
      if (r.Spacing1 == r.Spacing2 && !r.DriverFont) {
        r.Spacing1 = font.lfWidth > 0 ? -(font.lfWidth / 2) : -(std::abs(font.lfHeight) / 2);
        r.Spacing2 = 99;
        r.SpacingFlag = false;
      }
      if (r.DriverFont) {
        // The style word is stored low byte first. Each bit tested brings back one attribute of
        // the original request, which the enumerated template may have replaced.
        const uint16_t styles = static_cast<uint16_t>(block6_[2] | block6_[3] << 8);
        if (styles & 0x2) font.lfWeight = requested.lfWeight;
        if (styles & 0x4) font.lfItalic = requested.lfItalic;
        if (styles & 0x40) font.lfUnderline = requested.lfUnderline;
      }
      return;
    }
    // Nothing of that face: a plain template, the default printer face once, then "Arial". The
    // template keeps the style asked for: a bold text moved to a printer without its face
    // prints bold in the face that stands in.
    const LOGFONT before = font;
    font = LOGFONT{};
    font.lfHeight = before.lfHeight;
    font.lfWeight = requested.lfWeight > 0 ? requested.lfWeight : FW_NORMAL;
    font.lfItalic = requested.lfItalic;
    font.lfUnderline = requested.lfUnderline;
    font.lfStrikeOut = requested.lfStrikeOut;
    font.lfOutPrecision = 7;
    font.lfClipPrecision = 0x20;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 2;
    // The stand-in writes in the script the user types: a Cyrillic keyboard gets a Cyrillic set.
    font.lfCharSet =
        CharSetOfCodePageBits(kadro::platform::LocaleDefaultCodePageBits(kadro::platform::KeyboardLayoutLocaleName()));
    const std::string fallback = GetDefaultPrinterFontName(LabelPrintDC(), GetPrinterLanguage());
    // A second round makes sense just for a face that has not failed already; the loop then starts
    // again with the plain template as its request.
    if (attempt == 0 && fallback != "Arial" && fallback != before.lfFaceName) {
      SetFace(font.lfFaceName, fallback.c_str(), LF_FACESIZE);
      continue;
    }
    break;
  }
  SetFace(font.lfFaceName, "Arial", LF_FACESIZE);
  r = DriverFontInfo{};
  r.Visor = this;
  r.KadroDriver = HasDriverData();
  r.FixedSize = false;
  r.Kind = 3;
  r.Widths = {5};
  r.Heights = {5};
  r.Template = font;
}

// The passes run from strict to loose and end after the first one that takes a candidate. Kind 1
// skips pass 2, kind 3 skips passes 3 and 4, and pass 4 also needs driver data. Within a pass a
// later candidate replaces an earlier one, except where the nearest size decides.
bool TSVisor::FindDriverFont(TDC& dc, const char*, LOGFONT& font, int wantedKind, DriverFontInfo& result,
                             int wantedPoints) {
  struct Candidate {
    LOGFONT lf;
    TEXTMETRIC tm;
    int type;
  };
  std::vector<Candidate> all;
  dc.EnumFontFamilies(nullptr, [&](const LOGFONT& lf, const TEXTMETRIC& tm, int type) {
    all.push_back({lf, tm, type});
    return true;
  });
  PrinterEscapeChannel* channel = nullptr;
  if (auto* printDc = dynamic_cast<TKadroPrintDC*>(&dc)) channel = printDc->Channel();
  // At least 1, since the size comparison divides by it.
  const int dpi = std::max(dc.GetDeviceCaps(LOGPIXELSY), 1);
  bool matched = false;
  int bestDistance = -1;
  for (int pass = 1; pass <= 4 && !matched; ++pass) {
    if (pass == 2 && wantedKind == 1) continue;
    if (pass == 3 && wantedKind == 3) continue;
    if (pass == 4 && (wantedKind == 3 || !HasDriverData())) continue;
    for (const Candidate& c : all) {
      const bool device = wantedKind == 3 || (c.type & DEVICE_FONTTYPE);
      if (!device) continue;
      DriverFontInfo r;
      r.Visor = this;
      r.Channel = channel;
      r.KadroDriver = HasDriverData();
      r.Raster = (c.type & RASTER_FONTTYPE) != 0;
      if (!AskDriverAboutFont(r, c.lf, c.tm)) continue;
      // The heights come solely from the driver's answer here, so a raster candidate can be taken
      // by size only when the driver has listed its sizes.
      const bool sized = !r.Heights.empty();
      auto nearest = [&] {
        if (!sized) return bestDistance < 0;
        // Both sides in tenths of a point: whole points would put 15 dots at 203 dpi (5.3 pt)
        // at 5.0 and move the choice to another face.
        const int points = r.Heights.front() * 720 / dpi;
        const int d = std::abs(points - wantedPoints);
        // A tie keeps the earlier candidate. At 203 dpi a first height of 30 dots is 30 * 720 /
        // 203 = 106 tenths, which is 6 away from a wanted 100.
        if (bestDistance >= 0 && d >= bestDistance) return false;
        bestDistance = d;
        return true;
      };
      bool take = false;
      switch (pass) {
        case 1:
          if (!r.Raster && wantedKind != 1)
            take = c.lf.lfWeight == font.lfWeight && c.lf.lfPitchAndFamily == font.lfPitchAndFamily;
          else if (r.Raster && sized && wantedKind == 1)
            take = nearest();
          break;
        case 2: take = r.Raster && sized && c.lf.lfPitchAndFamily == font.lfPitchAndFamily; break;
        case 3: take = (c.lf.lfPitchAndFamily & 0xF0) == (font.lfPitchAndFamily & 0xF0) && c.lf.lfWeight == font.lfWeight; break;
        case 4: take = wantedKind == 2 || (wantedKind == 1 && nearest()); break;
        default: break;
      }
      if (!take) continue;
      matched = true;
      // The caller's template survives the copy, while the chosen font goes back through the font
      // parameter.
      const LOGFONT template_ = result.Template;
      result = r;
      result.Template = template_;
      result.Seen = 1;
      result.Kind = r.Raster ? 1 : 2;
      // Changing the font within a pass does not shift that pass's test, because a candidate taken
      // by comparison already agrees in the fields compared.
      font = c.lf;
    }
  }
  // When nothing matched, font and result still hold what the caller passed in.
  return matched;
}

std::string GetDefaultPrinterFontName(TKadroPrintDC* dc, int printerLanguage) {
  if (dc != nullptr && dc->IsValid()) {
    // A printer with fonts of its own starts a new text on the face its language names, even
    // when this model lacks it: binding the text then settles it on the face that stands in.
    bool hasDeviceFonts = false;
    // Stopping at the first device font matters for the answer too: the flag is overwritten on
    // every call, so a screen font listed later would clear it.
    dc->EnumFontFamilies(nullptr, [&](const LOGFONT&, const TEXTMETRIC&, int type) {
      hasDeviceFonts = (type & DEVICE_FONTTYPE) != 0;
      return !hasDeviceFonts;
    });
    if (hasDeviceFonts) return GetDefaultPrinterFontNameForLanguage(printerLanguage);
  }
  // A printer without fonts of its own (or none): a face every system has. A printer face name
  // that no font here carries would be drawn in whatever the font library picks for it.
  return "Arial";
}
