// The font enumeration of the text bar: collects the printer's fonts as list entries (text, data
// word, pitch-and-family), one per face or, with "Show Codepages", one per face and script; or,
// in find-one mode, finds one face with its complete LOGFONT and font type.
#pragma once

#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <string>
#include <vector>

class TDC;
class TSVisor;

// The data word of a font entry: bits 0-7 the character set, 8-15 the length of the face at the
// start of the entry's text when a script name follows it, 16-31 the font type bits.
inline constexpr uint32_t MakeFontEntryData(int charSet, size_t faceLength, int fontType) {
  return (static_cast<uint32_t>(fontType) << 16) | ((static_cast<uint32_t>(faceLength) & 0xFF) << 8) |
         (static_cast<uint32_t>(charSet) & 0xFF);
}
inline constexpr int FontEntryCharset(uint32_t data) { return static_cast<int>(data & 0xFF); }
inline constexpr size_t FontEntryFaceLength(uint32_t data) { return (data >> 8) & 0xFF; }
inline constexpr int FontEntryType(uint32_t data) { return static_cast<int>(data >> 16); }

class TFontEnumer {
 public:
  TFontEnumer(TSVisor* visor, TDC* dc, bool findOne = false);

  // List mode: every face of the DC (newer enumeration, scripts as separate entries when
  // showCodepages is on). Find-one mode: the first font of match's face and character set.
  void Enumerate(const LOGFONT& match, bool showCodepages);
  // The older enumeration: one entry per face, no scripts.
  void EnumerateFaces();
  // The index of an entry with exactly that text, -1 when none.
  int FindEntry(const std::string& text) const;

  // The driver's verdict on a device font of our driver: false when it rejects the font; in its
  // long answer it tells whether the font has a single size (type loses the raster bit) or a
  // list of sizes (type gets it, and FoundType becomes 1).
  bool AskDriver(const LOGFONT& font, int& type);

  bool FindOne;
  LOGFONT FoundFont{};
  int FoundType = 0;
  bool Found = false;
  std::vector<std::string> Names;
  std::vector<uint32_t> Data;
  std::vector<int> Pitch;
  std::string LastFace, LastName, LastScript;
  BYTE LastCharset = 0;
  int LastPitch = 0;
  TSVisor* Visor;
  TDC* DC;
  bool ShowCodepages = false;
};

// The callbacks of the two enumerations: 0 stops, 1 goes on.
int FontEnumer(const LOGFONT& font, const TEXTMETRIC& metrics, int fontType, TFontEnumer* enumer);
int FontFamilyExEnumer(const ENUMLOGFONTEX& font, const TEXTMETRIC& metrics, int fontType, TFontEnumer* enumer);
