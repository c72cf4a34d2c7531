// A printer model of our label-printer driver: everything the driver tells the program about a
// printer, read from a model description file in the program data folder ("printers/").
//
// A model file is text in sections, one "key = value" a line; ';' or '#' starts a comment (at
// the start of a line, or after white space). The sections:
//
//   [Printer]        Name, Resolution (dpi), PrintWidth and MaxLength (dots), PaperWidth and
//                    PaperLength (0.1 mm, the default label), DataVersion (the driver's
//                    interface version written into the DEVMODE; above 500 the driver takes
//                    ExtEscape), Signature ("KDROLabel" or "KDROLbl64"), DriverExtra (size of
//                    the private DEVMODE area), Colour (0/1), Language (the DEVMODE language
//                    block's identifier), BandRows (the rows of a picture raster the driver
//                    asks for at a time; 0 the whole raster at once)
//   information blocks, one section each, answered whole by their function code:
//     [VariableLimits] 2     [Cutter] 3        [PrintMode] 4      [FontStyles] 6
//     [VariableCaps] 8       [Boxes] 10        [Lines] 11         [InverseBoxes] 12
//     [OutputMode] 13        [PrinterVariables] 14                [Ellipses] 17
//     [Names] 6100           [GraphicMemory] 6112                 [DriverInfo] 6117
//     [Identity] 6123        [Synch] 6133      [StoreLocations] 6134
//   each takes the named fields listed in the driver's field table, and any field by offset:
//   "u8@N", "u16@N", "i16@N", "u32@N", "i32@N" = number, "text@N/room" = text.
//   lists:
//     [Elements]       Element = name, flag, kind, count, value        (function 6132)
//     [Formats]        Format = thirteen numbers                       (function 5)
//     [DatePictures]   Picture = text                                  (function 15)
//     [TimePictures]   Picture = text                                  (function 16)
//     [Graphics]       Graphic = name[, width, height in dots]          (function 6113)
//     [Colours]        List0 = colours, List1 = colours                (function 6135)
//     [StoreLocations] Location = name, flags   ExportKinds = 15 numbers
//                      MaxNameLength = the longest name the printer keeps a stored label
//                      under (0: no limit)
//     [GraphicMemory]  Sizes1 = numbers, Sizes2 = numbers
//     [Names]          Name = text (up to eight)
//     [Dialogue]       Kinds = kind/flag, ... (what the driver asks for on every page, 6094)
//   repeated sections, one per entry:
//     [TagType]        one key per field of the 166-byte record, by its name: TagID, Flags,
//                      BlockFlags, NumberOfBlocks, ..., UniqueIDValue, BlockLockTableItem0..7;
//                      the older keys Id, Blocks, Name, Option, Choices, DefaultChoice,
//                      SubtypeMask, Locking, DefaultData are read as their fields  (function 6125)
//     [TagSubtype]     one key per field of the 314-byte record: nVersion, nBlocks, nBlockSize,
//                      FieldTypeID, FieldName, ..., ReadSupport, OptionsFlags, ...; the older keys
//                      Blocks, BlockSize, Bit, Name, Choices, DefaultChoice, Flags, Flags2 too
//                                                                        (function 6141)
//     [Font]           Face, DriverName, Code, Scalable, Value, SingleSize, Widths, Heights,
//                      Spacing1, Spacing2, SpacingFlag, BaseWidth, BaseHeight,
//                      HeightCorrection, Extra1, Extra2, Status           (function 7)
//     [Query]          Code, Kind, Value, Unit, List, Position, Bytes (2 or 4: how the setting
//                      is kept in the DEVMODE)                          (function 6127)
//   [Faults]         for trying the program against a driver that misbehaves:
//                      Fail = codes            every exchange of these codes fails (-1)
//                      FailFirst = codes       the first exchange of each fails, later ones work
//                      Short = code/bytes, ... the answer fills only that many payload bytes
//                      FailAfter = code/n, ... the exchanges of the code after the first n
//                                              fail (a printer lost in the middle of a job)
//                      Count = code/value, ... count replies (5, 6113, 6132, 6094), list
//                                              counts (6135) and query text lengths (6127)
//                                              give this value instead
//                      EndlessTagTypes = 1     every index answers a tag type
//                      FailRelease = 1         release notices fail
//                      ZeroPage = 1            the printer reports a page of 0 x 0 dots
//                      Crash = 1               making a device context ends the program, as
//                                              a broken driver does
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace kadro::platform {

struct LabelPrinterFont {
  std::string Face;
  std::string DriverName;
  int16_t Code = 0;
  int16_t Scalable = 0;
  int16_t Value = 0;
  int16_t SingleSize = 0;
  std::vector<uint8_t> Widths;   // width multipliers, at most 15
  std::vector<uint8_t> Heights;  // height multipliers, at most 15
  int16_t Spacing1 = 0;
  int16_t Spacing2 = 0;
  int16_t SpacingFlag = 0;
  int16_t BaseWidth = 0;
  int16_t BaseHeight = 0;
  int16_t HeightCorrection = 0;
  int16_t Extra1 = 0;
  int16_t Extra2 = 0;
  int16_t Status = 0;  // negative: the driver rejects the font
};

struct LabelPrinterQuery {
  int16_t Code = 0;
  uint16_t Kind = 0;      // 0 no value, 1 list, other: plain value
  int32_t Value = 0;      // the default; the DEVMODE's value wins when the setting is kept there
  std::string Unit;
  std::string List;       // "value|name|value|name|"
  int16_t Position = 0;   // bytes back from the end of the private DEVMODE area; 0 = not kept
  int Bytes = 4;          // 2 or 4
};

struct LabelPrinterFaults {
  std::set<int> Fail;
  std::set<int> FailFirst;
  std::map<int, int> Short;
  std::map<int, int> Count;
  std::map<int, int> FailAfter;
  bool EndlessTagTypes = false;
  bool FailRelease = false;
  bool ZeroPage = false;
  bool Crash = false;
};

struct LabelPrinterModel {
  std::string FileName;  // as found
  std::string Name;
  int Resolution = 203;
  int PrintWidth = 832;
  int MaxLength = 7992;
  int PaperWidth = 1000;   // 0.1 mm
  int PaperLength = 500;   // 0.1 mm
  int16_t DataVersion = 509;
  std::string Signature = "KDROLabel";
  uint16_t DriverExtra = 256;
  bool Colour = false;
  uint16_t Language = 0x0409;
  int BandRows = 0;

  // Information blocks by function code, as the driver answers them (size word included).
  std::map<int, std::vector<uint8_t>> Blocks;
  std::vector<std::array<uint8_t, 26>> Elements;
  std::vector<std::array<uint8_t, 52>> Formats;
  std::vector<std::string> DatePictures;
  std::vector<std::string> TimePictures;
  std::vector<std::string> Graphics;
  // The stored size of each graphic in printer dots (0, 0 when the model gives none).
  std::vector<std::pair<int16_t, int16_t>> GraphicSizes;
  std::vector<uint32_t> Colours[2];
  std::vector<std::array<uint8_t, 166>> TagTypes;
  std::vector<std::array<uint8_t, 314>> TagSubtypes;
  std::vector<LabelPrinterFont> Fonts;
  std::map<int, LabelPrinterQuery> Queries;
  std::vector<std::pair<int16_t, uint8_t>> DialogueKinds;
  // Kinds asked for besides those while the page is a label going into the printer's store (an
  // export's job record came for it): the outputs of concatenations the printer computes itself.
  std::vector<std::pair<int16_t, uint8_t>> StoredLabelKinds;
  LabelPrinterFaults Faults;

  // A label's length in the printer's dots, from the settings' paper length (0.1 mm), rounded to
  // the nearest dot and held to what the printer takes; the longest label when none is set.
  // Every size the driver answers comes from this, so that a label read back from those sizes
  // keeps its length.
  int LengthInDots(int paperLength) const {
    if (paperLength <= 0) return MaxLength;
    return static_cast<int>(std::min<long>((static_cast<long>(paperLength) * Resolution + 127) / 254, MaxLength));
  }

  // The answer of one information block (empty when the model has none).
  const std::vector<uint8_t>* Block(int function) const;
  const LabelPrinterFont* FindFont(const std::string& face) const;
  const LabelPrinterQuery* FindQuery(int code) const;
};

// Sizes of the information blocks, by function code.
int LabelDriverBlockSize(int function);

// Reads a model from text; on failure returns nullopt and says why ("line 12: ...").
std::optional<LabelPrinterModel> ParseLabelPrinterModel(const std::string& text, std::string* error);
// Reads a model file: a plain file name is looked up in the program data's "printers" folder,
// a path is taken as it is.
std::optional<LabelPrinterModel> LoadLabelPrinterModel(const std::string& file, std::string* error);
// The path a model file name stands for.
std::string LabelPrinterModelPath(const std::string& file);
// The model files shipped in the program data folder (file names, sorted).
std::vector<std::string> ListLabelPrinterModels();

}  // namespace kadro::platform
