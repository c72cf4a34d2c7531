// Printer-resident fonts: what our label-printer driver says about each device font of a printer
// (its code, its sizes, its spacing limits), found by enumerating the printer DC's fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/LogFont.h"
#include "platform/gdi/WinGdi.h"

class PrinterEscapeChannel;
class TKadroPrintDC;
class TSVisor;

// The result of binding one font; TSVisor::CreateDriverFont fills it.
struct DriverFontInfo {
  std::vector<int32_t> Widths;   // first size list, ascending, printer dots
  std::vector<int32_t> Heights;  // second size list
  int32_t HeightCorrection = 0;
  bool FixedSize = true;    // only the listed sizes
  bool KadroDriver = false;  // the label's printer runs our driver
  bool DriverFont = false;   // the driver knows the font
  int16_t DriverValue = 0;   // driver flag word kept with the font (0x1000: UTF-16 text)
  uint32_t Kind = 3;         // 1 size list, 2 device font the printer scales, 3 screen font
  int16_t Code = 0;
  char DriverName[32] = {};
  int16_t Extra1 = 0, Extra2 = 0;
  int Seen = 0, Matched = 0;
  LONG FirstWeight = 0;
  BYTE FirstItalic = 0;
  int32_t Spacing1 = 0, Spacing2 = 0;
  bool SpacingFlag = false;
  TSVisor* Visor = nullptr;
  // Working state of the enumeration.
  PrinterEscapeChannel* Channel = nullptr;
  LOGFONT Template{};
  bool Raster = false;
};

// The exported enumeration callback: takes one font of the enumerated face into the result;
// 0 stops the enumeration, 1 goes on.
int EnumAllFonts(const LOGFONT& font, const TEXTMETRIC& metrics, int fontType, DriverFontInfo& context);

// Asks the driver (function 7) about one device font; false when the driver rejects it (only the
// 128-byte layout can).
bool AskDriverAboutFont(DriverFontInfo& result, const LOGFONT& font, const TEXTMETRIC& metrics);

// The character set a stand-in font takes from the code-page bits of the user's keyboard locale
// (the low byte of its default code-page bits): 1 -> 0 (ANSI), 2 -> 238, 4 -> 204, 8 -> 161,
// 16 -> 162, 32 -> 177, 64 -> 178, 128 -> 186; any other value -> 1 (the system's own set).
BYTE CharSetOfCodePageBits(DWORD codePageBits);

// The default printer-font face of a label's printer: the face its printer language names when
// the printer DC lists it, else the first resident font the DC lists, else "Arial" (also without
// a DC).
std::string GetDefaultPrinterFontName(TKadroPrintDC* dc, int printerLanguage);
