// The driver's RFID records (tag types, 166 bytes; field types, 314 bytes) and the tag's own
// copy of one tag-type description.
//
// A description is kept in the driver's byte layout, so that one table of fields (name, offset,
// width) serves every place that carries it: the label file's stream and key=value forms, the
// dialog's exchange file and the driver model files. Sixteen-bit fields travel as signed
// decimal numbers, 32-bit fields as signed 32-bit numbers, names as texts of at most 31 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

class TLabelCore;
class TRFIDTag;

using TagTypeRecord = std::array<uint8_t, 166>;
using TagSubtypeRecord = std::array<uint8_t, 314>;

// One field of a driver record: width 2 or 4 for numbers, 32 for a text field.
struct TRFIDRecordField {
  const char* Name;
  uint16_t Offset;
  uint8_t Width;
};

// The fields of a tag-type record, in record order; the eight lock-table items are separate.
std::span<const TRFIDRecordField> TagTypeFields();
// The fields of a field-type record, in record order.
std::span<const TRFIDRecordField> TagSubtypeFields();
// The field of that name (nullptr when none).
const TRFIDRecordField* FindTagTypeField(const char* name);
const TRFIDRecordField* FindTagSubtypeField(const char* name);
// A numeric field as the texts carry it: 16-bit fields sign-extended.
int32_t GetRecordValue(std::span<const uint8_t> record, const TRFIDRecordField& f);
void SetRecordValue(std::span<uint8_t> record, const TRFIDRecordField& f, int32_t value);
// A text field: at most 31 bytes, cut at a character boundary.
std::string GetRecordText(std::span<const uint8_t> record, const TRFIDRecordField& f);
void SetRecordText(std::span<uint8_t> record, const TRFIDRecordField& f, const std::string& text);

// Read-only view of a field-type record.
class TagSubtypeInfo {
 public:
  explicit TagSubtypeInfo(const TagSubtypeRecord& r) : r_(r) {}
  int16_t nBlocks() const;
  int16_t nBlockSize() const;
  uint32_t FieldTypeID() const;
  std::string FieldName() const;
  uint16_t ReadSupport() const;
  uint16_t OptionsFlags() const;
  int Room() const { return nBlocks() * nBlockSize(); }

 private:
  const TagSubtypeRecord& r_;
};

class TRFIDTagInfo {
 public:
  static constexpr int kLockItems = 8;
  static constexpr uint16_t kLockTableOffset = 150;

  TRFIDTagInfo(const TagTypeRecord& record, TLabelCore* label) : Label(label), Bytes(record) {}
  // The printer's description of that id; all zeros when the printer does not know it.
  TRFIDTagInfo(int tagId, TLabelCore* label);

  // Every field except the label pointer; names without regard to letter case.
  bool IsSame(const TRFIDTagInfo& other) const;
  bool IsSame(const TagTypeRecord& record) const;
  // All fields 0 and texts empty, except TagPictureID and SupportedDataFields.
  void Clear();
  // Whether a tag type of the current printer can take this description's place; gen2 is set
  // when it can only because this is a field-less gen2 type meeting a type with field types.
  bool IsCompatible(const TagTypeRecord& candidate, bool& gen2) const;
  // Whether the tag's data fields fit the field types of the candidate.
  bool DataFitsFieldTypes(const TagTypeRecord& candidate, const TRFIDTag& tag) const;

  int32_t Get(const char* name) const;
  void Set(const char* name, int32_t value);
  std::string GetText(const char* name) const;
  void SetText(const char* name, const std::string& text);
  uint16_t LockItem(int i) const;
  void SetLockItem(int i, uint16_t v);

  int16_t TagID() const { return static_cast<int16_t>(Get("TagID")); }
  uint16_t Flags() const { return static_cast<uint16_t>(Get("Flags")); }
  int16_t NumberOfBlocks() const { return static_cast<int16_t>(Get("NumberOfBlocks")); }
  int16_t NumberOfReservedBlocks() const { return static_cast<int16_t>(Get("NumberOfReservedBlocks")); }
  int16_t BlockSize() const { return static_cast<int16_t>(Get("BlockSize")); }
  uint16_t IsAntennaAvailable() const { return static_cast<uint16_t>(Get("IsAntennaAvailable")); }
  std::string TagName() const { return GetText("TagName"); }
  int16_t ReservedBlocksStartingPosition() const {
    return static_cast<int16_t>(Get("ReservedBlocksStartingPosition"));
  }
  int16_t MaxRetryNumber() const { return static_cast<int16_t>(Get("MaxRetryNumber")); }
  uint32_t SetupFlags() const { return static_cast<uint32_t>(Get("SetupFlags")); }
  uint32_t SetupFlagsDefValues() const { return static_cast<uint32_t>(Get("SetupFlagsDefValues")); }
  int16_t MaxTagsToStop() const { return static_cast<int16_t>(Get("MaxTagsToStop")); }
  int16_t Version() const { return static_cast<int16_t>(Get("Version")); }
  int16_t DefTagsToStop() const { return static_cast<int16_t>(Get("DefTagsToStop")); }
  int16_t DefRetryNumber() const { return static_cast<int16_t>(Get("DefRetryNumber")); }
  int16_t TagPictureID() const { return static_cast<int16_t>(Get("TagPictureID")); }
  int32_t SupportedDataFields() const { return Get("SupportedDataFields"); }
  uint16_t ReadStoreFlags() const { return static_cast<uint16_t>(Get("ReadStoreFlags")); }
  int16_t DefPowerAttenuation() const { return static_cast<int16_t>(Get("DefPowerAttenuation")); }

  TLabelCore* Label = nullptr;
  // The record's bytes; the unused bytes 94 to 117 are never compared or stored.
  TagTypeRecord Bytes{};
};

// Path of the tag picture for the description: "RFIDTagPicture<n>.png" in the program's data
// folder, else "rfid-tag.png" there, else empty.
std::string GetRFIDTagPictureFile(const TRFIDTagInfo& info);
