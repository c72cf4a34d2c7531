// Encoding one barcode into a symbol laid out in printer dots: every bar and module a whole
// number of dots, quiet zones and the human-readable line placed. Painting, sizing and the
// label-printer driver's record all start from this layout.
#pragma once

#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarcodeData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kadro::platform::barcode {

// Result codes of the engine (0 = encoded).
enum BarResult : int {
  BarOk = 0,
  BarEmpty = 20,          // nothing to encode
  BarTooLong = 21,        // more characters than the type or the description allows
  BarInvalidData = 22,    // a character or element the type cannot encode
  BarWrongLength = 23,    // not the fixed or an even length
  BarBadCheckDigit = 24,  // the check digit given does not match the data
  BarTooShort = 25,       // fewer characters than the type needs
  BarTooLarge = 220,      // the symbol does not fit the sizes the engine can draw
  BarUnknownType = 222,   // no such barcode type
};

struct BarText {
  std::string text;  // UTF-8
  int32_t x = 0;     // anchor along the line, dots from the symbol's left
  int32_t top = 0;   // top of the text line
  int32_t height = 0;
  int align = 1;     // 0 left of x, 1 centred on x, 2 right of x
};

struct BarCircle {
  double cx = 0, cy = 0, radius = 0;
  bool background = false;  // a ring's hollow, painted in the paper colour
};

struct BarSymbol {
  int32_t module = 1;           // narrow module in dots
  int32_t widthModules = 0;     // symbol without quiet zones, in modules
  int32_t heightModules = 0;    // matrix and stacked symbols; 0 for free-height symbols
  int32_t quietX = 0;           // quiet zone on each side along the bars, dots
  int32_t quietY = 0;           // above and below, dots
  int32_t width = 0;            // whole symbol with quiet zones and text, dots
  int32_t height = 0;
  std::vector<RECT> bars;       // dots, from the symbol's top-left corner
  std::vector<std::array<POINT, 6>> hexagons;
  std::vector<BarCircle> circles;
  std::vector<BarText> texts;
  std::string readable;         // the human-readable text as the encoder gave it
};

// Checks and encodes text for printer resolution dpi. On failure answers the result code and
// puts the encoder's explanation into *error.
int EncodeSymbol(const TBarcodeData& data, const std::u16string& text, int dpi, BarSymbol& out,
                 std::string* error);

// The module width in dots that the description asks for at dpi.
int32_t ModuleDots(const TBarcodeData& data, const BarcodeType& type, int dpi);
// Bar height of free-height symbols in dots.
int32_t BarHeightDots(const TBarcodeData& data, const BarcodeType& type, int dpi);
// Height of the human-readable line in dots.
int32_t TextHeightDots(const TBarcodeData& data, int dpi);

// Largest module width the engine draws.
constexpr int32_t kMaxModuleDots = 60;
// Largest symbol side in dots.
constexpr int32_t kMaxSymbolDots = 32767;

}  // namespace kadro::platform::barcode
