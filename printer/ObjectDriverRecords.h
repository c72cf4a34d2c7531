// The records that carry a label's objects to our label-printer driver: the object announcement
// (6095), the bitmap (6116), the printer-font text (6115), the native shapes (6096 box, 6129
// line, 6130 ellipse, 6131 inverse box), the barcode (6097) and the printer-memory graphic
// (6114). Every record is written here and nowhere else, field by field, little-endian, lengths
// in printer dots.
//
// Each field is checked against its width before it is written: a value that does not fit is
// an error (the builder answers nothing and names the field), never a number silently cut to
// 16 bits that the printer would then print somewhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

namespace ObjectRecords {

// Why a record could not be built: the first field whose value did not fit, with the value.
struct RecordError {
  std::string Field;
  long long Value = 0;
};

// A record's bytes, or the error that kept it from being built.
class Record {
 public:
  Record() = default;
  explicit Record(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), ok_(true) {}
  explicit Record(RecordError error) : error_(std::move(error)) {}
  explicit operator bool() const { return ok_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  const RecordError& Error() const { return error_; }

 private:
  std::vector<uint8_t> bytes_;
  RecordError error_;
  bool ok_ = false;
};

// --- announcement (6095) ---------------------------------------------------------------------
inline constexpr size_t AnnouncementSize = 110;
// The kind word of a raster strip, and the numbers raster strips are counted from.
inline constexpr int RasterKindWord = 1;
inline constexpr int RasterNumberBase = 990;

struct Announcement {
  int DriverVersion = 3;       // picks the size word: 18 below 2, 28 at 2, 110 from 3 on
  long KindWord = 0;           // 1 raster strip; an object's printer-side state byte
  long ObjectNumber = 0;
  long VariableNumber = 0;     // raster: 990 + index; object: printer-side variable, -1 or 0
  RECT Rect{};                 // device dots
  long ObjectKind = 0;
  long VariableMarker = 0;
  uint32_t Colour = 0;         // COLORREF
  long SideValue1 = 0, SideValue2 = 0;
  std::array<long, 3> Clock{};
  long StoreId = 0;
  long Plane = 0;
  std::array<long, 3> Rfid{};
  uint32_t RfidReference = 0;
};
// The size word an announcement carries for a driver version.
uint16_t AnnouncementSizeWord(int driverVersion);
Record BuildAnnouncement(const Announcement& a);
// The band the driver asks for in its answer (offsets 28 to 35).
RECT AnnouncementBand(std::span<const uint8_t> answered);

// --- bitmap (6116) ---------------------------------------------------------------------------
inline constexpr size_t BitmapHeaderSize = 14;
enum BitmapFormat : int { BitmapRaw = 0, BitmapPacked = 1, BitmapPcx = 2, BitmapRawColour = 4 };
// Rows padded to a multiple of 16 bits.
inline constexpr long PaddedRowBytes(long width, long bitsPerDot) { return ((width * bitsPerDot + 15) / 16) * 2; }
Record BuildBitmap(long width, long height, long bytesPerRow, int format, std::span<const uint8_t> data);

// --- printer-font text (6115) ------------------------------------------------------------------
struct PrinterText {
  int DriverVersion = 9;  // below 5: the short layout; 5 to 8: the middle one; 9 on: the long one
  std::string Face;       // cut to the layout's room (16 or 32 bytes, without terminator)
  long Width = 0;
  long Height = 0;        // negative
  long Spacing = 0;
  long Rotation = 0;      // quarter turns
  long Styles = 0;
  long ScaleFactor = 0;
  long LineCount = 0;
  std::vector<uint8_t> Text;  // 8-bit text or UTF-16LE, as the font takes it
};
// The header size of the layout a driver version takes: 30, 46 or 112.
size_t PrinterTextHeader(int driverVersion);
Record BuildPrinterText(const PrinterText& t);

// --- native shapes -------------------------------------------------------------------------
Record BuildBox(long widthX, long widthY, uint32_t lineStyle, long radius, uint32_t fillStyle);
Record BuildLine(long width, uint32_t lineStyle);
Record BuildEllipse(long outline, uint32_t lineStyle, uint32_t fillStyle);
Record BuildInverseBox(bool variant);

// --- barcode (6097) ------------------------------------------------------------------------
// The barcode engine's printer data block goes whole; it must fit one record.
Record BuildBarcode(std::span<const uint8_t> engineBlock);

// --- printer-memory graphic (6114) -----------------------------------------------------------
struct MemoryGraphic {
  long CardValue1 = 0, CardValue2 = 0;
  long Rotation = 0;
  bool MirrorX = false, MirrorY = false;
  long FactorX = 0, FactorY = 0;
};
Record BuildMemoryGraphic(const MemoryGraphic& g);

// The size steps a printer-stored graphic prints at, for a graphic of `unit` dots (already turned
// with the object) shown in an object of `object` dots: on each axis the largest step whose
// multiple of the unit still stays below the object, the first step at the least; with
// `proportional` both axes take the smaller of the two positions, so the graphic keeps its shape.
// An axis without steps prints at its own size (1).
struct Factors {
  long X = 1, Y = 1;
};
Factors ChooseMemoryGraphicFactors(std::span<const int> widthSteps, std::span<const int> heightSteps, SIZE unit,
                                   SIZE object, bool proportional);

}  // namespace ObjectRecords
