/*
 * Collects fonts from a device context into three parallel vectors, or stops at the first match in
 * find-one mode. Enumerate and EnumerateFaces pass each font to a callback, which filters it, may
 * ask the printer driver about it through AskDriver, and adds an entry unless the same text is
 * already listed. The Last fields carry the previous accepted font from one callback to the next,
 * so script names depend on the scripts of a face arriving one after another.
 */
#include "designwin/TFontEnumer.h"

#include "platform/gdi/TDC.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TSVisor.h"

#include <cstring>

namespace {

std::string FaceOf(const LOGFONT& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

void PutWord(std::vector<uint8_t>& record, size_t at, uint16_t value) {
  record[at] = static_cast<uint8_t>(value & 0xFF);
  record[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The sign matters: AskDriver treats a negative word as a rejection.
int16_t GetWord(const std::vector<uint8_t>& record, size_t at) {
  return static_cast<int16_t>(record[at] | (record[at + 1] << 8));
}

constexpr BYTE kMacCharset = 77;

}  // namespace

TFontEnumer::TFontEnumer(TSVisor* visor, TDC* dc, bool findOne) : FindOne(findOne), Visor(visor), DC(dc) {
  Names.reserve(100);
  Data.reserve(100);
  Pitch.reserve(100);
}

int TFontEnumer::FindEntry(const std::string& text) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == text) return static_cast<int>(i);
  return -1;
}

// Returns true, leaving type alone, whenever the driver cannot be asked or the escape fails, so a
// font is dropped only on an explicit rejection.
bool TFontEnumer::AskDriver(const LOGFONT& font, int& type) {
  if ((type & DEVICE_FONTTYPE) == 0 || Visor == nullptr || DC == nullptr || !Visor->HasDriverData()) return true;
  auto* printDc = dynamic_cast<TKadroPrintDC*>(DC);
  PrinterEscapeChannel* channel = printDc != nullptr ? printDc->Channel() : nullptr;
  if (channel == nullptr) return true;
  const int version = Visor->GetDriverVersion();
  // The driver version picks the record size: version 2 gets 26 bytes, version 4 gets 68, version
  // 5 gets 128. The size goes into the first word, and the face starts at byte 4 with room for 16
  // or 32 characters.
  const size_t layout = version < 3 ? 26 : version < 5 ? 68 : 128;
  std::vector<uint8_t> record(layout, 0);
  PutWord(record, 0, static_cast<uint16_t>(layout));
  const size_t faceRoom = layout == 128 ? 32 : 16;
  for (size_t i = 0; i < faceRoom && i < LF_FACESIZE && font.lfFaceName[i]; ++i)
    record[4 + i] = static_cast<uint8_t>(font.lfFaceName[i]);
  int16_t reply = 0;
  if (Visor->SendEscape(channel, DF_FontInfo, record, &reply) <= 0) return true;
  if (GetWord(record, 2) < 0) return false;
  if (layout == 128) {
    if (GetWord(record, 74) != 0) {
      type &= ~RASTER_FONTTYPE;
    } else {
      type |= RASTER_FONTTYPE;
      FoundType = 1;
    }
  }
  return true;
}

void TFontEnumer::Enumerate(const LOGFONT& match, bool showCodepages) {
  if (DC == nullptr) return;
  ShowCodepages = showCodepages;
  DC->EnumFontFamiliesEx(match, [this](const ENUMLOGFONTEX& font, const TEXTMETRIC& metrics, int type) {
    return FontFamilyExEnumer(font, metrics, type, this) != 0;
  });
}

void TFontEnumer::EnumerateFaces() {
  if (DC == nullptr) return;
  DC->EnumFonts(nullptr, [this](const LOGFONT& font, const TEXTMETRIC& metrics, int type) {
    return FontEnumer(font, metrics, type, this) != 0;
  });
}

int FontFamilyExEnumer(const ENUMLOGFONTEX& elf, const TEXTMETRIC&, int fontType, TFontEnumer* e) {
  const LOGFONT& lf = elf.elfLogFont;
  if (lf.lfCharSet == kMacCharset || lf.lfFaceName[0] == '@') return 1;
  int type = fontType;
  if (!e->AskDriver(lf, type)) return 1;
  if (e->FindOne) {
    e->FoundFont = lf;
    e->FoundType = type;
    e->Found = true;
    return 0;
  }
  // Example with codepages on: Arial arrives with charset 0 and script Western, then with charset
  // 161 and script Greek. The first is listed as "Arial"; the second renames it to "Arial
  // (Western)" and adds "Arial (Greek)". A third script finds LastName already scripted and
  // renames nothing.
  const std::string face = FaceOf(lf);
  const std::string script(elf.elfScript, strnlen(elf.elfScript, sizeof elf.elfScript));
  std::string text = face;
  bool scripted = false;
  if (e->ShowCodepages && face == e->LastFace && lf.lfCharSet != e->LastCharset) {
    // The face's first entry was its bare name: now that a second script comes, it gets its own
    // script name too.
    const int earlier = e->LastName == face ? e->FindEntry(face) : -1;
    if (earlier >= 0) {
      const auto at = static_cast<size_t>(earlier);
      e->Names[at] = face + " (" + e->LastScript + ")";
      e->Data[at] = MakeFontEntryData(e->LastCharset, face.size(), type);
      e->Pitch[at] = e->LastPitch;
    }
    text = face + " (" + script + ")";
    scripted = true;
  }
  if (e->FindEntry(text) < 0) {
    // Without codepages the charset survives only for device fonts; other entries store 0. With
    // them, a TrueType "Arial (Greek)" gets type 4, face length 5 and charset 161, packed as
    // 0x405A1.
    const bool keepCharset = e->ShowCodepages || (lf.lfCharSet != 0 && (type & DEVICE_FONTTYPE) != 0);
    e->Names.push_back(text);
    e->Data.push_back(keepCharset ? MakeFontEntryData(lf.lfCharSet, scripted ? face.size() : 0, type)
                                  : MakeFontEntryData(0, scripted ? face.size() : 0, type));
    e->Pitch.push_back(lf.lfPitchAndFamily);
  }
  // Updated even when the text was a duplicate. Fonts skipped earlier return before this point and
  // so do not interrupt a run of scripts.
  e->LastFace = face;
  e->LastName = text;
  e->LastScript = script;
  e->LastCharset = lf.lfCharSet;
  e->LastPitch = lf.lfPitchAndFamily;
  return 1;
}

int FontEnumer(const LOGFONT& lf, const TEXTMETRIC&, int fontType, TFontEnumer* e) {
  // Find-one mode takes the very first font, before the '@' filter and without asking the driver.
  if (e->FindOne) {
    e->FoundFont = lf;
    e->FoundType = fontType;
    e->Found = true;
    return 0;
  }
  if (lf.lfFaceName[0] == '@') return 1;
  int type = fontType;
  if (!e->AskDriver(lf, type)) return 1;
  const std::string face = FaceOf(lf);
  if (e->FindEntry(face) < 0) {
    e->Names.push_back(face);
    e->Data.push_back(MakeFontEntryData(lf.lfCharSet, 0, type));
    e->Pitch.push_back(lf.lfPitchAndFamily);
  }
  return 1;
}
