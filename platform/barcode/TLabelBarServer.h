// One label's view of the barcode engine: it encodes, sizes, paints, loads and saves the
// barcodes of that label for the label's printer.
//
// Units: the scale records carry a device's dots per inch (the device scale is the label
// printer's); every size the engine computes is in that printer's dots, so a printed bar always
// covers whole dots. Sizes handed back to the label are in label units (0.01 mm).
//
// Result codes of ProcessBarcode: 0 encoded; 20 no data; 21 too long; 22 invalid data; 23 not
// the fixed or an even length; 24 wrong check digit; 25 too short; 220 the symbol is larger than
// the engine draws; 222 unknown barcode type. GetAdvancedError explains the last one in words.
//
// The driver record (TBarcodeData::DriverPayload) that the label-printer driver receives with
// function 6097, little-endian: u16 record version (2), i32 type, u8 quarter turns, i32 module
// dots, i32 bar height dots, i32 text position, u8 quiet zone, u8 printer-side value, u32 data
// length, the data in UTF-8; then u32 length and the description as the label file stores it
// (TBarcodeData::Save and SaveBarcode, newest form). The printer reads it back with
// ReadDriverRecord and encodes from the same description as the program: one barcode, one
// symbol, whichever road prints it. A version 1 record ends after the data.
#pragma once

#include "platform/barcode/TBarCanvas.h"
#include "platform/barcode/TBarcodeData.h"
#include "platform/core/WinTypes.h"
#include "platform/utility/DeviceScale.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TBarServerBase;
class TDC;

namespace kadro::platform::barcode {
struct BarSymbol;
}

// The printer a label prints on, as far as the engine cares.
struct TBarPrinter {
  std::string Name;
  bool LabelDriver = false;  // the maker's label-printer driver, which can draw barcodes itself
  int32_t Dpi = 0;
};

class TLabelBarServer {
 public:
  explicit TLabelBarServer(TBarServerBase* base);

  // The label's printer and whether the label lets the driver draw barcodes.
  void SetPrinterA(const TBarPrinter& printer, bool useDriverCommands);
  const TBarPrinter& Printer() const { return printer_; }

  // The type and variant new barcodes of this label get.
  void SetDefaultBarcode(int32_t type, int32_t variant);
  int32_t DefaultType() const { return defaultType_; }
  // Fills data with a complete default barcode of the default type for the device scale.
  void SetDefaults(const TXY& device, TBarcodeData& data) const;

  // Checks and encodes text; on success fills both axes with the allowed sizes in printer dots
  // and size with the barcode's size in label units (turned with the barcode), and brings the
  // description up to date (format, flags, driver record). Answers the result code.
  int ProcessBarcode(const TXY& device, TBarcodeData& data, const char16_t* text, int length,
                     TAxisData& axisX, TAxisData& axisY, SIZE& size) const;
  // Chooses module width and bar height so that the next encoding fits requested (label units)
  // as closely as whole dots allow.
  void ResizeBarcode(const TXY& device, TBarcodeData& data, SIZE requested) const;
  // Paints the barcode into rect (label units) on canvas at the painting scale, shifted by
  // origin (device pixels). At the printer's own scale every bar covers whole pixels.
  void PaintBarcode(const TXY& paint, TBarCanvas& canvas, const RECT& rect, POINT origin,
                    TBarcodeData& data, const char16_t* text, int length) const;
  // The symbol text encodes to under data at the printer's resolution (the one PaintBarcode would
  // paint), for painting it again elsewhere with PaintSymbol; null when the text does not encode.
  std::shared_ptr<const kadro::platform::barcode::BarSymbol> EncodedSymbol(const TBarcodeData& data,
                                                                           const char16_t* text, int length) const;
  // PaintBarcode with the symbol encoded already: it touches nothing of the engine, so any thread
  // may paint a symbol it was handed while the engine goes on with others.
  void PaintSymbol(const TXY& paint, TBarCanvas& canvas, const RECT& rect, POINT origin, const TBarcodeData& data,
                   const kadro::platform::barcode::BarSymbol& symbol) const;
  // The same on a device context (a view, a preview, a printer page, a memory bitmap): origin
  // and the painted shapes are device pixels counted from where the context's logical origin
  // lies, whatever mapping mode or world transform it has; its state is left as it was. The
  // human-readable line is drawn with the context's own fonts, so a printer's fonts serve too.
  void PaintBarcode(const TXY& paint, TDC& dc, const RECT& rect, POINT origin, TBarcodeData& data,
                    const char16_t* text, int length) const;

  // The engine's part of the label record (after TBarcodeData::Load/Save).
  bool LoadBarcode(TBarcodeIO& io, TBarcodeData& data, bool newForm) const;
  bool SaveBarcode(TBarcodeIO& io, const TBarcodeData& data, bool newForm) const;

  // Explains why text fails for data into buffer (at most size bytes with the zero); empty
  // when it encodes. Answers the length written.
  int GetAdvancedError(const TBarcodeData& data, const char16_t* text, int length, char* buffer, int size,
                       int flags) const;
  // Facts about a type. Item 8: *value gets bit 3 (8) when the type can take a printer-side
  // value. Answers 1000 when the engine answered, 0 otherwise.
  int GetSpecificData(const TBarcodeData* data, int32_t type, int item, const void* in, int32_t* value,
                      void* out, int outSize) const;
  // The name of a type; false for an unknown one.
  bool GetBarcodeName(int32_t type, std::string& name) const;
  // A named property of a barcode as text ("Type", "TypeName", "ModuleWidth", "BarHeight",
  // "Width", "Height", "Rotation", "QuietZone", "Format"); "" for an unknown name.
  std::string GetBarcodeProperty(const TBarcodeData& data, const std::string& name) const;
  // The definition dialog (type, module width, bar height, human-readable line and its font,
  // rotation) over `parent` (a TWindow, or null): 0 when the data was changed, 1 when cancelled.
  // The preference byte (bit 0x1: the types listed by name) is the caller's to keep: the dialog
  // starts from it and, after OK, leaves the user's choice in it.
  int DefineBarcode(const TXY& device, TBarcodeData& data, void* parent, int unit, int& preference) const;
  // The program's font selection, offered by the definition dialog for the human-readable line;
  // without one the dialog has no font choice.
  void SetFontDialogCallback(TBarFontDialogCallback callback) { fontDialog_ = std::move(callback); }

  // The fixed part of a driver record before its data.
  static constexpr size_t DriverRecordHead = 25;
  // Reads a driver record into data (which keeps what the record does not carry) and the text
  // to encode; false for a record that is damaged or of an unknown version.
  bool ReadDriverRecord(std::span<const uint8_t> record, TBarcodeData& data, std::u16string& text) const;

  TBarServerBase* Base() const { return base_; }

 private:
  // The symbols encoded last: painting follows encoding with the same data, and a view paints
  // the same barcodes again and again.
  struct CachedSymbol;
  std::vector<uint8_t> DriverRecord(const TBarcodeData& data, const kadro::platform::barcode::BarSymbol& sym,
                                    const std::string& utf8) const;
  int Encode(const TBarcodeData& data, const std::u16string& text, int32_t dpi,
             std::shared_ptr<const kadro::platform::barcode::BarSymbol>& symbol) const;
  mutable std::deque<std::shared_ptr<CachedSymbol>> cache_;

  TBarServerBase* base_;
  TBarPrinter printer_;
  bool useDriverCommands_ = false;
  TBarFontDialogCallback fontDialog_;
  int32_t defaultType_ = 4;  // Code 128
  int32_t defaultVariant_ = 0;
};
