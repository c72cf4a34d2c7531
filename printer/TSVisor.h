// The driver companion of a label: the private channel to our label-printer driver for the
// label's printer, and everything that driver reported about itself (capability blocks, the
// element table, value formats, date and time pictures, stored graphics, storage locations,
// colour lists, RFID tag types and sub-types). ReadDriverInfo fills it all in one fixed order
// whenever the label is bound to a printer; the rest of the program reads the copies.
//
// Every block is kept exactly as the driver answered it; counts the driver gives are bounded by
// the room their tables can have, and DEVMODE positions it gives are checked before any write.
#pragma once

#include "services/StartState.h"  // NoKadroDriver: the private protocol is never used
#include "platform/print/DevMode.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrinter.h"
#include "platform/core/LogFont.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDC;
struct TComboBoxData;
class TLabel;
class TKadroPrintDC;
struct DriverFontInfo;

// A value format of the printer (function 5): thirteen 32-bit words, handed whole to the
// label's formats, where they become formats marked as the printer's.
struct DriverValueFormat {
  std::array<int32_t, 13> Words{};
  friend bool operator==(const DriverValueFormat&, const DriverValueFormat&) = default;
};

// The cutter settings a label takes from the driver when it asks for them.
struct DriverCutterSettings {
  bool CutterEnabled = false;
  int CutterMode = 0;
  int CutInterval = 0;
  friend bool operator==(const DriverCutterSettings&, const DriverCutterSettings&) = default;
};

class TSVisor {
 public:
  // Room of the tables whose counts come from the driver.
  static constexpr int MaxElements = DriverCommand::MaxPayload / 26;
  static constexpr int MaxValueFormats = DriverCommand::MaxPayload / 52;
  static constexpr int MaxPictures = DriverCommand::MaxPayload / 16;
  static constexpr int MaxStoredGraphics = DriverCommand::MaxPayload / 266;
  static constexpr int MaxColours = (DriverCommand::MaxPayload - 6) / 4;
  // Tag types and sub-types are asked one index at a time until the driver answers an empty
  // entry; a driver that never does is not asked past this many.
  static constexpr int MaxTagTypes = 256;
  static constexpr int MaxStoreLocations = 8;   // names of 64 bytes from 68 up to the flags at 582
  static constexpr int MaxGraphicSizes = 12;

  // The indices of the five recorded DEVMODE positions.
  enum SettingSlot { CutCountSlot, CutAtEndSlot, CutterSlot, CutterModeSlot, RotationSlot, SettingSlots };

  explicit TSVisor(TLabel* label = nullptr);
  TSVisor(const TSVisor&) = delete;
  TSVisor& operator=(const TSVisor&) = delete;

  TLabel* GetLabel() const { return Label; }
  // The label's own printer and its DC: they carry the driver exchange for that printer when no
  // DC is given. The label sets them; a visor of its own (a set-up dialog's) has none.
  void SetLabelDevice(const TKadroPrinter* printer, const std::unique_ptr<TKadroPrintDC>* dc) {
    labelPrinter_ = printer;
    labelDC_ = dc;
  }
  TKadroPrintDC* LabelPrintDC() const { return labelDC_ != nullptr ? labelDC_->get() : nullptr; }

  // --- What the label decides (kept here until the label's settings carry them) ---
  // The label's own in-house-driver setting (on for new labels).
  void SetUseKadroDriver(bool on) { useKadroDriver_ = on; }
  bool GetUseKadroDriver() const { return useKadroDriver_; }
  // Whether the label still asks for the driver's cutter settings.
  void SetAskDriverCutter(bool on) { askDriverCutter_ = on; }
  bool GetAskDriverCutter() const { return askDriverCutter_; }
  const DriverCutterSettings& GetCutterSettings() const { return cutter_; }
  void SetCutterSettings(const DriverCutterSettings& c) { cutter_ = c; }
  // Receives the printer's value formats at the end of a reading that is not quiet.
  void SetFormatsHandler(std::function<void(const std::vector<DriverValueFormat>&)> handler) {
    formatsHandler_ = std::move(handler);
  }
  const std::vector<DriverValueFormat>& GetDriverFormats() const { return formats_; }

  // --- The channel ---
  // Sends one record and returns the escape result of the first attempt (below 0: failed). On
  // success the buffer holds the payload as the driver left it and the reply word is stored.
  // With the driver-communication log on, a failure is logged and the record sent once more.
  int SendEscape(PrinterEscapeChannel* dc, int16_t function, size_t n, uint8_t* buffer, int16_t* reply,
                 bool retry = false);
  int SendEscape(PrinterEscapeChannel* dc, int16_t function, std::vector<uint8_t>& buffer, int16_t* reply,
                 bool retry = false) {
    return SendEscape(dc, function, buffer.size(), buffer.data(), reply, retry);
  }
  // The same for a DC of a printer that need not be the label's: the way of sending follows
  // that printer's DEVMODE.
  int SendEscapeForDevMode(PrinterEscapeChannel* dc, const TKadroPrinter* printer, int16_t function, size_t n,
                           uint8_t* buffer, int16_t* reply, bool retry = false);
  // The value of a query; -1 without our driver, when it did not answer or answered no value.
  int QueryDriver(PrinterEscapeChannel* dc, int16_t query);
  // The list a query answers (settings with allowed values), with the unit text; nullopt when
  // the driver did not answer.
  std::optional<std::vector<DriverListItem>> QueryDriverList(PrinterEscapeChannel* dc, int16_t query,
                                                             std::string* unit = nullptr);
  // The DEVMODE position of a query, asked through a DC made on the printer; 0 when none.
  int QueryPrinterDriver(const TKadroPrinter* printer, int16_t query);
  // The two-step print-parameter query on a DC of `printer` (the label's or another): the
  // 43-byte head for the text length, then the head with room for that text. The reply is read
  // only inside the block allocated for the length the first step gave. 0 when both steps went
  // through, else the step that failed (1 or 2).
  struct QueryReply {
    uint16_t Kind = 0;
    int32_t Value = 0;
    std::string Unit;
    std::string Text;
    size_t TextRoom = 0;  // the length the first step gave, as allocated
  };
  int AskQuery(PrinterEscapeChannel* dc, const TKadroPrinter* printer, int16_t query, QueryReply& out);

  void SetPrinter(TKadroPrinter* printer);
  TKadroPrinter* GetPrinter() const { return printer_; }
  void SetPrintRotation(TKadroPrinter* printer, int value);
  void WriteDevModeSetting(TKadroPrinter* printer, int16_t query, int32_t value);

  bool HasDriverData() const { return kadroDriver_; }
  int GetDriverVersion() const { return dataVersion_ > 500 ? dataVersion_ - 500 : dataVersion_; }
  bool IsNewDriver() const { return dataVersion_ > 500; }
  int16_t GetDataVersion() const { return dataVersion_; }
  int16_t GetReservedWord() const { return reserved_; }

  // --- Printer fonts (DriverFonts.cpp) ---
  // Binds a LOGFONT to a font of the printer DC: a printer-resident font with its sizes and the
  // driver's answers, or a scalable screen font (kind 3, "Arial" at the last). Never fails.
  void CreateDriverFont(TDC& printerDc, LOGFONT& font, DriverFontInfo& result, const char* familyHint,
                        int wantedKind, int wantedPoints);
  // A printer font similar to the template when its face is missing; whether one was found.
  bool FindDriverFont(TDC& printerDc, const char* familyHint, LOGFONT& font, int wantedKind, DriverFontInfo& result,
                      int wantedPoints);

  // --- The driver information ---
  void ReadDriverInfo(TKadroPrinter* printer, PrinterEscapeChannel* dc, bool quiet);

  std::array<uint8_t, 74> GetDriverInfo() const { return info6117_; }
  // The flag word of the driver information (the u16 at 8), and what its bits say.
  enum DriverFlag : uint16_t {
    KeepsLabels = 0x1,         // the printer stores labels: "export to the printer" is offered
    ExportKindsValid = 0x10,   // the store locations' per-item export flags are valid
    KeepsValues = 0x40,        // values of variables can be kept by the printer
    KeepsVariables = 0x100,    // variables of its own: an exported label keeps them, and it joins several
    TakesUtf8Texts = 0x200,    // texts go to the driver in UTF-8, not in the code page
  };
  static uint16_t DriverFlagsOf(const std::array<uint8_t, 74>& info);
  uint16_t GetDriverFlags() const { return DriverFlagsOf(info6117_); }
  bool HasDriverFlag(DriverFlag flag) const { return (GetDriverFlags() & flag) != 0; }
  std::array<uint8_t, 6> GetInfoBlock4() const { return block4_; }
  std::array<uint8_t, 6> GetInfoBlock6() const { return block6_; }
  // The font capability word of block 6 (its first value, after the block's length word):
  // 0x2 bold, 0x4 italic, 0x40 underline, 0x400 and 0x800 together right-to-left.
  uint16_t GetFontStyleWord() const { return static_cast<uint16_t>(block6_[2] | block6_[3] << 8); }
  std::array<uint8_t, 6> GetToolCaps() const { return block13_; }
  // The two capability words of block 8 (variables, barcodes).
  std::pair<uint16_t, uint16_t> GetVariableCapabilities() const;
  const std::array<uint8_t, 12>& GetVariableLimits() const { return block2_; }
  const std::array<uint8_t, 8>& GetCutterInfo() const { return block3_; }
  const std::array<uint8_t, 32>& GetBoxCaps() const { return block10_; }
  const std::array<uint8_t, 20>& GetLineCaps() const { return block11_; }
  const std::array<uint8_t, 12>& GetInverseBoxCaps() const { return block12_; }
  const std::array<uint8_t, 24>& GetEllipseCaps() const { return block17_; }
  const std::array<uint8_t, 16>& GetPrinterVariableCaps() const { return block14_; }
  // The printer's own counters: six 16-bit values (the variable limits record).
  const std::array<uint8_t, 12>& GetCounterCaps() const { return block2_; }
  // The printer's own clock: its variable kinds record.
  const std::array<uint8_t, 16>& GetClockCaps() const { return block14_; }
  const std::array<uint8_t, 62>& GetGraphicMemory() const { return block6112_; }
  const std::vector<uint8_t>& GetNamesBlock() const { return block6100_; }
  const std::array<uint8_t, 76>& GetIdentity() const { return block6123_; }
  const std::array<uint8_t, 28>& GetSynchBlock() const { return block6133_; }

  int GetObjectInfoCount() const { return static_cast<int>(elements_.size()); }
  const std::array<uint8_t, 26>* GetObjectInfo(int i) const;
  std::vector<std::string> GetDatePictures() const { return Pictures(datePictures_); }
  std::vector<std::string> GetTimePictures() const { return Pictures(timePictures_); }
  int GetStoredGraphicCount() const { return static_cast<int>(graphics_.size()); }
  // The name of a stored graphic; "" for an index out of range.
  std::string GetStoredGraphic(int i) const;
  // The whole 266-byte entry of a stored graphic; null for an index out of range.
  const std::array<uint8_t, 266>* GetStoredGraphicEntry(int i) const {
    return i >= 0 && i < GetStoredGraphicCount() ? &graphics_[static_cast<size_t>(i)] : nullptr;
  }
  // Only when the printer keeps graphics: the two size lists, kind 7 and the two flags.
  bool GetStoredGraphicSizes(std::vector<int>* first, std::vector<int>* second, int* kind, bool* flagA,
                             bool* flagB) const;
  std::array<uint8_t, 644> GetStoreLocations() const { return store6134_; }
  int GetStoreLocationCount() const;
  // The longest store name the printer keeps (the i16 at 64 of the record, between the item
  // flags and the count); 0 or below: the printer names no limit.
  int GetMaxStoreNameLength() const;
  std::string GetStoreLocationName(int i) const;
  uint8_t GetStoreLocationFlags(int i) const;
  // Appends the names of the usable locations joined by the list separator; returns the count
  // of all locations.
  int GetDownloadLocationList(std::string* out) const;
  bool HasStoreLocation() const;
  const std::vector<uint32_t>& GetColourList(int list) const { return colours_[list == 1 ? 1 : 0]; }

  int GetPrinterLanguage() const;
  int GetPrinterModel() const;
  int GetQueryValue() const { return printRotation_; }
  bool HasPrintRotation() const { return query291_ != -1; }
  int GetDriverOptionWord() const { return optionWord_; }
  int GetPrintRotation() const { return query291_; }
  // The DEVMODE position recorded for a query (306, 307, 219, 382, 304); -1 unread, 0 none.
  int GetSettingPosition(int16_t query) const;
  bool IsHalftone() const { return halftone_; }
  bool SupportsRfid() const { return !tagTypes_.empty(); }
  bool IsSynchPrintSupported() const;
  bool IsObjectOutputMode() const;
  bool IsObjectOutputModeOption() const;
  // Printer-side values and variables. The label's side is passed in: whether an export of the
  // label into the printer runs, the printer storage value of its export definition (none
  // without a definition), the export's store number, and whether any of the program's run
  // modes that forbid printer-side variables is on.
  bool UsePrinterSideValues(bool exportInProgress) const;
  bool UsePrinterSideVariables(bool exportInProgress, std::optional<int> exportStorageValue, int exportStoreNumber,
                               bool forbiddingRunMode) const;
  void SetKnowsKinds314And315(bool on) { knowsKinds314And315_ = on; }
  bool KnowsKinds314And315() const { return knowsKinds314And315_; }

  // --- RFID tag types ---
  int GetTagTypeCount() const { return static_cast<int>(tagTypes_.size()); }
  const std::vector<std::array<uint8_t, 166>>& GetTagTypes() const { return tagTypes_; }
  const std::vector<std::array<uint8_t, 314>>& GetTagSubtypes() const { return tagSubtypes_; }
  const std::array<uint8_t, 166>* FindTagType(int id);
  const std::array<uint8_t, 166>* FindTagTypeByName(const std::string& name);
  const std::array<uint8_t, 314>* FindTagSubtype(int32_t bit);
  int GetTagTypeOption(int id);
  bool IsPlainTagType(int id);
  bool HasTagUserDataField(int id);
  bool IsTagLockable(int id);
  bool IsTagUsable(int id);
  bool IsTagUsableFor(int id, int objectKind);
  bool HasTagRoomFor(int id, int fieldType);
  int CountTagSubtypes(int id);
  bool HasSeveralTagSubtypes(int id);
  int GetTagBlockSize(int id, int32_t bit);
  int GetTagMemorySize(int id, int32_t bit);
  // Some tag type supports read-and-store.
  bool AnyTagTypeMarked();
  // The driver can read the tag type's data; into label objects (unique id or data).
  bool CanReadTagData(int id);
  bool CanReadTagIntoObjects(int id);
  // The read bits of a field of the tag type (1, 2: readable into an object; 4: read-and-store).
  int GetFieldReadSupport(int id, int32_t field);
  // Fits a data text (or a placeholder) to a tag type; writes it NUL-terminated into the
  // destination of `room` bytes and returns the data length.
  int FitTagData(int id, int fieldType, int limit, const std::string& text, bool placeholder, char* destination,
                 int room);

  // --- the object wizards' tag page ---
  // The tag types usable by an object of this kind (text 301 or barcode 304 only), named, with
  // their ids as item data; the object's tag type is selected. Answers whether any was added.
  bool FillTagTypeCombo(int objectKind, int currentTagType, TComboBoxData& combo);
  // The selectable field types of a tag type, named, with their bit values; a type without
  // field types offers its unique id (1) and its user data (2). The selection is kept by value.
  void FillTagSubtypeCombo(TComboBoxData& combo, int id);
  // The field type a new choice of tag type starts with.
  void SelectDefaultTagSubtype(TComboBoxData& combo, int id);
  // What an object does with its tag data field (item data 0, 1, 2), as the tag type offers it
  // for the object's kind and field type: the type's default when `takeDefault`, else
  // `current`. Answers false when the type offers no choice: only the first is listed then,
  // and the caller disables the list.
  bool FillTagFieldCombo(TComboBoxData& combo, int id, int objectKind, int32_t fieldType, int current,
                         bool takeDefault);
  // The binding button is offered where the tag type has room for the field type.
  bool EnableTagButton(int id, int32_t fieldType) { return HasTagRoomFor(id, fieldType); }

 private:
  void ResetToDefaults();
  void SetOtherDriverDefaults(TKadroPrinter* printer);
  void SetShapeDefaults(uint16_t firstWord);
  // The inverse-box capabilities and the tool/output-mode record before a driver answers.
  void SetInverseAndOutputDefaults();
  int Ask(PrinterEscapeChannel* dc, int16_t function, std::span<uint8_t> block, int16_t* reply = nullptr);
  int AskPosition(PrinterEscapeChannel* dc, int16_t query);
  void ReadCutterForLabel(PrinterEscapeChannel* dc);
  void ReadElements(PrinterEscapeChannel* dc, int count);
  void ReadPictures(PrinterEscapeChannel* dc);
  void ReadFormats(PrinterEscapeChannel* dc);
  void ReadStoredGraphics(PrinterEscapeChannel* dc);
  void ReadTagTypes(PrinterEscapeChannel* dc);
  void ReadTagSubtypes(PrinterEscapeChannel* dc);
  void ReadAnsweredOrZero(PrinterEscapeChannel* dc, int16_t function, std::span<uint8_t> block);
  void ReadColourLists(PrinterEscapeChannel* dc);
  std::vector<const std::array<uint8_t, 314>*> SubtypesOf(const std::array<uint8_t, 166>& type) const;
  static std::vector<std::string> Pictures(const std::vector<std::array<uint8_t, 16>>& table);

  TLabel* Label;
  const TKadroPrinter* labelPrinter_ = nullptr;
  const std::unique_ptr<TKadroPrintDC>* labelDC_ = nullptr;
  TKadroPrinter* printer_ = nullptr;
  bool kadroDriver_ = false;
  std::array<uint8_t, 12> block2_{};
  std::vector<std::array<uint8_t, 26>> elements_;
  std::array<uint8_t, 28> block6133_{};
  std::array<uint8_t, 76> block6123_{};
  std::array<uint8_t, 8> block3_{};
  std::array<uint8_t, 32> block10_{};
  std::array<uint8_t, 20> block11_{};
  std::array<uint8_t, 24> block17_{};
  std::array<uint8_t, 12> block12_{};
  std::array<uint8_t, 6> block13_{};
  std::array<uint8_t, 6> block6_{};
  std::array<uint8_t, 8> block8_{};
  std::array<uint8_t, 16> block14_{};
  std::vector<std::array<uint8_t, 16>> datePictures_;
  std::vector<std::array<uint8_t, 16>> timePictures_;
  std::array<uint8_t, 6> block4_{};
  std::array<uint8_t, 74> info6117_{};
  std::array<uint8_t, 62> block6112_{};
  std::vector<std::array<uint8_t, 266>> graphics_;
  std::vector<uint8_t> block6100_;
  int query291_ = -1;
  int optionWord_ = 0;
  int printRotation_ = 0;
  std::array<uint8_t, 644> store6134_{};
  std::array<int, SettingSlots> positions_{};
  std::vector<uint32_t> colours_[2];
  int16_t dataVersion_ = 0;
  int16_t reserved_ = 0;
  std::vector<std::array<uint8_t, 166>> tagTypes_;
  int tagTypeCache_ = -1;
  std::vector<std::array<uint8_t, 314>> tagSubtypes_;
  int tagSubtypeCache_ = -1;
  bool knowsKinds314And315_ = false;
  bool halftone_ = false;

  bool useKadroDriver_ = true;
  bool askDriverCutter_ = true;
  DriverCutterSettings cutter_;
  std::vector<DriverValueFormat> formats_;
  std::function<void(const std::vector<DriverValueFormat>&)> formatsHandler_;
};

// The value of a query for any printer given with its DEVMODE, without a label: -1 when the
// DEVMODE has no driver tail, the driver did not answer, or answered no value.
int QueryDriverValue(PrinterEscapeChannel* dc, const TKadroPrinter* printer, int16_t query);

// Selects the item whose item data is `id`; answers whether there was one.
bool SelectComboItemById(TComboBoxData& combo, uint32_t id);
