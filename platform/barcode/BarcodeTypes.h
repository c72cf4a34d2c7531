// The barcode engine's own type numbering and what it knows of each type. The numbers are
// stored in label files and sent to the label-printer driver, so they never change meaning:
// new types take new numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadro::platform::barcode {

enum class SymbolShape : uint8_t {
  Linear,   // one row of bars, free height
  Stacked,  // rows of bars (PDF417, DataBar stacked)
  Matrix,   // square modules, fixed aspect
  Postal,   // four-state bars, fixed height per module
  Hexagon,  // MaxiCode
};

// How the data is checked before it goes to the encoder.
enum class DataRule : uint8_t {
  Any,
  Digits,        // 0-9 only
  Gs1,           // GS1 element strings: FNC1 (U+00BC) separated, or AIs in brackets
};

// Built-in formats of the engine (TFormatDef IDs).
enum FormatId : int16_t {
  FormatNumeric = 2000,
  FormatCode39 = 2001,
  FormatAscii = 2002,
  FormatCodabar = 2003,
  FormatUpperAlnum = 2004,
  FormatAusPost = 2005,
  FormatGs1 = 2006,
  FormatAnyByte = 2007,
  FormatCode93 = 2008,
  // Digits-only types take the program's own numeric format, so a variable that feeds one and
  // the barcode agree on it (and the wizard offers digits only). 2000 stays known for old files.
  FormatDigits = 1,
};

struct BarcodeType {
  int32_t id;
  const char* name;
  int zint;                 // zint symbology
  int zintWithCheck;        // zint symbology when the data carries its check digit, or 0
  SymbolShape shape;
  DataRule rule;
  int16_t formatId;
  int32_t minLength;        // characters the data must have at least (0: any)
  int32_t maxLength;        // at most (0: the encoder decides)
  int32_t checkLength;      // data length that includes the check digit, or 0
  bool evenLength;          // the data must have an even number of characters
  bool fnc1Start;           // the data may start with FNC1 (U+00BC)
  bool multiLine;           // the data may hold line breaks
  bool printerValue;        // the label-printer driver can fill in the value itself
  bool nativeCapable;       // the label-printer driver can draw this type itself
  int32_t moduleMm100;      // default narrow module in 0.01 mm
  int32_t heightMm100;      // default bar height of linear types in 0.01 mm
  int32_t quietModules;     // quiet zone on each side along the bars, in modules
  int32_t quietModulesV;    // quiet zone above and below, in modules
  int32_t textPosition;     // default human-readable line: 0 none, 1 below, 4 above
};

// Every type, in number order.
const std::vector<BarcodeType>& AllTypes();
// The type of that number, or null.
const BarcodeType* FindType(int32_t id);

// The length a barcode description of this type reports: the maximum number of characters (0
// when the data's own structure decides, as for GS1 element strings), and whether the data has
// one length only. A type that computes its check digit reports the length without it and also
// takes the data with its check digit (EAN-13: 12 digits fixed, 13 accepted).
struct TypeLength {
  int32_t length = 0;
  bool fixed = false;
};
TypeLength LengthOf(const BarcodeType& type);

// Type numbers other code names.
enum TypeNumber : int32_t {
  TypeCode39 = 1,
  TypeCode39FullAscii = 2,
  TypeCode93 = 3,
  TypeCode128 = 4,
  TypeEan13 = 5,
  TypeEan8 = 6,
  TypeUpcA = 7,
  TypeUpcE = 8,
  TypeInterleaved2of5 = 9,
  TypeItf14 = 10,
  TypeCodabar = 11,
  TypeCode11 = 12,
  TypeMsiPlessey = 13,
  TypeIndustrial2of5 = 14,
  TypePostnet = 16,
  TypePdf417 = 17,
  TypeQrCode = 18,
  TypeDataMatrix = 19,
  TypeMaxiCode = 20,
  TypeAztec = 21,
  TypeDataBarOmni = 22,
  TypeDataBarExpanded = 23,
  TypeGs1DataMatrix = 24,
  TypeDataBarLimited = 25,
  TypeGs1_128 = 26,
  TypeDataBarStacked = 27,
  TypeDataBarExpandedStacked = 28,
  TypeSscc18 = 29,
  TypeRoyalMail = 30,
  TypeUspsIntelligentMail = 31,
  TypeAustraliaPost = 32,
  TypeMicroPdf417 = 33,
  TypeMicroQr = 34,
  TypePharmacode = 35,
  TypeGs1QrCode = 71,
  TypeEan14 = 72,
  TypeGs1_128Unchecked = 76,
};

// The FNC1 character of GS1 data as the label passes it: code 0xBC of code page 1252.
constexpr char16_t Fnc1 = u'\u00BC';

}  // namespace kadro::platform::barcode
