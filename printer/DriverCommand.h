// The private records of our label-printer driver: the frame every record travels in, the
// general query record, and the function codes.
//
// Frame (the input of the PASSTHROUGH escape; little-endian):
//   0  u16 length: the bytes after this word, payload + 4
//   2  i16 function code (negated in the release notice)
//   4  i16 reply word: 0 when sent, written by the driver
//   6  payload
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DriverCommand {
inline constexpr size_t HeaderSize = 6;
// The length word counts payload + 4 in 16 bits.
inline constexpr size_t MaxPayload = 0xFFFF - 4;
// Longer bitmap payloads (function 6116) go with the length word at 0xFFFF and run to the end of the input;
// none is longer than a bitmap record of the largest packet and its header.
inline constexpr size_t MaxRecordPayload = 0x7FFFFFFF;
}  // namespace DriverCommand

// Function codes.
enum DriverFunction : int16_t {
  DF_VariableLimits = 2,
  DF_CutterInfo = 3,
  DF_PrintMode = 4,
  DF_ValueFormats = 5,
  DF_FontStyles = 6,
  DF_FontInfo = 7,
  DF_VariableCaps = 8,
  DF_NativeBoxes = 10,
  DF_NativeLines = 11,
  DF_NativeInverseBoxes = 12,
  DF_OutputMode = 13,
  DF_PrinterVariables = 14,
  DF_DatePictures = 15,
  DF_TimePictures = 16,
  DF_NativeEllipses = 17,
  DF_Dialogue = 6094,
  DF_ObjectAnnouncement = 6095,
  DF_Box = 6096,
  DF_Barcode = 6097,
  DF_PrintParameters = 6098,
  DF_Names = 6100,
  DF_GraphicMemory = 6112,
  DF_StoredGraphics = 6113,
  DF_MemoryGraphic = 6114,
  DF_PrinterFontText = 6115,
  DF_Bitmap = 6116,
  DF_DriverInfo = 6117,
  DF_JobRecord = 6120,
  DF_VariableRecord = 6121,
  DF_Identity = 6123,
  DF_TagType = 6125,
  DF_RfidData = 6126,
  DF_Query = 6127,
  DF_Line = 6129,
  DF_Ellipse = 6130,
  DF_InverseBox = 6131,
  DF_Elements = 6132,
  DF_Synch = 6133,
  DF_StoreLocations = 6134,
  DF_Colours = 6135,
  DF_RfidDialog = 6136,
  DF_RfidBlockLayout = 6140,
  DF_TagSubtype = 6141,
  DF_StoreRecord = 6143,
  DF_Continuation = 6144,
};

// The query record of function 6127: 43 bytes, or 43 + text room when a list is asked for.
struct DriverQuery {
  static constexpr size_t Size = 43;
  static constexpr size_t Code = 2;       // i16
  static constexpr size_t Kind = 4;       // u16: 0 no value, 1 list, other: a value
  static constexpr size_t TextLength = 10; // i16
  static constexpr size_t Value = 12;     // i32
  static constexpr size_t Position = 16;  // i16: bytes back from the end of the private DEVMODE area
  static constexpr size_t Unit = 18;      // 24 bytes
  static constexpr size_t Text = 42;

  // A zeroed query for one code, with room for `textRoom` characters of reply text.
  static std::vector<uint8_t> Make(int16_t code, size_t textRoom = 0);
};

// The pairs of a list reply: "value|name|value|name|".
struct DriverListItem {
  int32_t Value = 0;
  std::string Name;
  friend bool operator==(const DriverListItem&, const DriverListItem&) = default;
};
std::vector<DriverListItem> ParseDriverList(const std::string& text);
