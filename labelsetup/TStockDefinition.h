// One label stock as the stock server describes it: INI-style key=value lines (CR LF) read as
// the section "Buffer". Plain lengths are integers in 0.01 mm; the keys beginning with U carry
// the same lengths as decimal numbers in the stock's own unit (UnitType).
#pragma once

#include "services/TKadroProfile.h"

#include <string>

struct TBaseLabelDlgXfer;

class TStockDefinition {
 public:
  // StockFlags bits.
  static constexpr int NamesPrinter = 0x1;
  static constexpr int MergesPrinterSettings = 0x2;
  static constexpr int AppliesBackground = 0x8;
  static constexpr int ChecksStockLevel = 0x10;

  // Message of a stock that does not suit the printer.
  static constexpr int MsgUnsuitable = 1019;

  explicit TStockDefinition(const std::string& text);

  // The server's failure reply: exactly this text, nothing around it.
  static bool IsFailureReply(const std::string& reply) { return reply == "*ERROR*"; }

  // An integer key: leading spaces, an optional minus, then digits up to the first other
  // character ("12mm" reads 12); absent or empty gives def.
  int Int(const char* key, int def = 0) const;
  // A text key, up to 4095 characters.
  std::string Text(const char* key, const char* def = "") const;
  // A decimal key with a point as separator; the number ends at the first character that does
  // not belong to it, and a text without a number gives 0.
  double Decimal(const char* key) const;

  int Flags() const { return Int("StockFlags"); }
  // The unit of the U keys: the current unit when absent, taken modulo 4, negative gives cm.
  int Unit(int current) const;
  // Rotation of the background picture in degrees; unknown codes give 0.
  int PictureRotation() const;
  // Whether the stock's paper lies within the printer's extents (0.1 mm).
  bool PaperWithin(long minWidth, long minHeight, long maxWidth, long maxHeight) const;

  // The stock's page as the set-up shows it: paper, label size, margins, gaps, radii from the
  // U keys in unit, counts, margin mode (Sheets, default two margins) and orientation.
  void FillPage(TBaseLabelDlgXfer& page, int unit) const;

 private:
  TKadroProfile profile_;
};
