// The barcode description: one per barcode object. The label code reads and writes the members
// named here directly and hands the description to every engine call; the engine fills the
// rest. Stored in the label file by Save/Load and TLabelBarServer::SaveBarcode/LoadBarcode.
#pragma once

#include "platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The byte stream the engine reads its part of a label record from and writes it to. The label
// file's stream classes adapt to it; TBarcodeMemIO keeps the bytes in memory.
class TBarcodeIO {
 public:
  virtual ~TBarcodeIO() = default;
  // Both answer false when the stream cannot give or take n more bytes.
  virtual bool Read(void* buffer, size_t n) = 0;
  virtual bool Write(const void* buffer, size_t n) = 0;
};

class TBarcodeMemIO : public TBarcodeIO {
 public:
  TBarcodeMemIO() = default;
  explicit TBarcodeMemIO(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool Read(void* buffer, size_t n) override;
  bool Write(const void* buffer, size_t n) override;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Position() const { return pos_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

// Font of the human-readable line. Height in printer dots (0: the engine's size for the bars).
struct TBarFont {
  std::string Face = "DejaVu Sans";
  int32_t Height = 0;
  int32_t Weight = 400;
  bool Italic = false;
  friend bool operator==(const TBarFont&, const TBarFont&) = default;
};

// The human-readable line's font as a font selection shows it: face, size in tenths of a point,
// weight and slant. The program's selection answers true when the user chose one.
struct TBarFontChoice {
  std::string Face;
  int32_t PointSize = 80;
  int32_t Weight = 400;
  bool Italic = false;
};
class TWindow;
using TBarFontDialogCallback = std::function<bool(TWindow* parent, TBarFontChoice& choice)>;

// Human-readable line positions.
enum : int32_t { BarTextNone = 0, BarTextBelow = 1, BarTextAbove = 4 };

// Request bits.
enum : uint32_t { BarRequestPrinterValue = 2 };

class TBarcodeData {
 public:
  TBarcodeData() = default;
  TBarcodeData(const TBarcodeData&) = default;
  TBarcodeData& operator=(const TBarcodeData&) = default;

  // Reads / writes the description's own fields. newForm: the label file is of version 10 or
  // later and carries the fields that version added. False when the stream ends early or holds
  // a field that does not fit (the description then keeps the fields read before).
  bool Load(TBarcodeIO& io, bool newForm);
  bool Save(TBarcodeIO& io, bool newForm) const;
  // Drops the engine's inner data (the encoded symbol and the driver payload).
  void FreeInternalStructure();

  // --- Members the label code uses directly ---
  uint32_t OldFirst = 0;           // first member of version-6 files
  int32_t Type = 0;                // engine type number
  std::string TypeName;
  uint8_t Rotation = 0;            // quarter turns
  uint8_t ResizeFlags = 0;         // resize permissions handed to the object
  uint8_t RotateFlags = 0;         // rotate permissions handed to the object
  bool MultiLine = false;          // the type takes multi-line values
  bool FixedLength = false;
  bool PrinterValue = false;       // the text stands for a value filled in later
  int32_t Length = 0;              // maximum or, with FixedLength, exact length; 0 no limit
  int32_t TextPosition = BarTextBelow;  // human-readable line (also the automation's placement)
  TBarFont TextFont;
  COLORREF Color = 0;              // colour the bars are painted in
  int32_t FormatID = 0;            // character format the engine assigned
  std::vector<uint8_t> OldBlock;   // raw barcode block of a version-6 file (2 leading zero bytes)
  std::vector<uint8_t> DriverPayload;  // record for the label-printer driver (see TLabelBarServer)
  bool Native = false;             // the label-printer driver draws this barcode itself
  bool ForcePicture = false;       // print as a picture even so (print-as-graphics)
  bool QuietZone = true;
  int32_t QuietZoneSizes[3] = {0, 0, 0};  // device pixels: along the bars, across, spare
  bool PrinterValueAllowed = false;  // the engine can give this barcode a printer-side value
  bool SeparateText = false;       // the human-readable line prints as its own text object
  uint32_t RequestBits = 0;
  bool IncludeCD = true;           // the check digit is part of the symbol
  bool AutoCD = true;              // the engine computes the check digit
  std::string ContentsMask;
  bool MaskFlag = false;           // the type takes a contents mask
  bool VariableData = false;       // the contents come from a variable
  bool PrinterBarcode = false;     // the label asks the driver to draw barcodes when it can
  // Human-readable text size in printer dots: a character's width across (0: the face's natural
  // width) and its height down.
  int32_t TextSizeX = 0;
  int32_t TextSizeY = 0;

  // --- The engine's own settings ---
  int32_t ModuleWidth = 0;         // narrow module in printer dots; 0: the type's default
  int32_t BarHeight = 0;           // height of the bars of linear types in printer dots; 0: default
  int32_t Option1 = 0;             // symbology options (error correction level, size, columns)
  int32_t Option2 = 0;
  int32_t ProductCode = 0;

  // Results of the last encoding, in printer dots at DeviceDpi, for sizing and painting.
  int32_t DeviceDpi = 0;
  int32_t SymbolWidth = 0;
  int32_t SymbolHeight = 0;
  int32_t WidthModules = 0;        // without quiet zones
  int32_t HeightModules = 0;       // 0 for free-height symbols
};
