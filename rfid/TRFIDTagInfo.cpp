/*
 * Gives named access to the driver's fixed-layout RFID records through tables of field name, byte
 * offset and width. TRFIDTagInfo finds a field by name in the tag-type table and hands it to the
 * record functions, while TagSubtypeInfo reads its few fields at fixed offsets. The comparisons
 * build on that access and decide whether a printer's tag type equals a stored description, can
 * replace it, or can hold the tag's data. The last function finds a picture file for a
 * description.
 */
#include "rfid/TRFIDTagInfo.h"
#include "variables/TLabelCore.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/print/RecordBytes.h"
#include "printer/TSVisor.h"
#include "rfid/RFIDConversion.h"
#include "rfid/TRFIDTag.h"

#include <cstring>
#include <fstream>

namespace {
using namespace kadro::platform;

// The lock table follows right after UniqueIDValue: 118 + 32 is 150, and eight 16-bit items end at
// 166, the record size.
constexpr TRFIDRecordField kTagTypeFields[] = {
    {"TagSize", 0, 2},
    {"EnumNumber", 2, 2},
    {"TagID", 4, 2},
    {"Flags", 6, 2},
    {"BlockFlags", 8, 2},
    {"NumberOfBlocks", 10, 2},
    {"NumberOfReservedBlocks", 12, 2},
    {"BlockSize", 14, 2},
    {"IsAntennaAvailable", 16, 2},
    {"TagName", 18, 32},
    {"ReservedBlocksStartingPosition", 50, 2},
    {"MaxRetryNumber", 52, 2},
    {"SetupFlags", 54, 4},
    {"SetupFlagsDefValues", 58, 4},
    {"MaxTagsToStop", 62, 2},
    {"Version", 64, 2},
    {"DefTagsToStop", 66, 2},
    {"DefRetryNumber", 68, 2},
    {"RFIDElementFormatFlags", 70, 2},
    {"DefRFIDElementFormatFlag", 72, 2},
    {"DefBlockFlags", 74, 2},
    {"CustomEpcTypeTable1", 76, 4},
    {"CustomEpcTypeTable2", 80, 4},
    {"TagPictureID", 84, 2},
    {"SupportedDataFields", 86, 4},
    {"ReadStoreFlags", 90, 2},
    {"DefPowerAttenuation", 92, 2},
    {"UniqueIDValue", 118, 32},
};

// The named fields end at byte 62 of the 314; the bytes after that cannot be reached by name.
constexpr TRFIDRecordField kTagSubtypeFields[] = {
    {"nSize", 0, 2},
    {"nVersion", 2, 2},
    {"nNum", 4, 2},
    {"nBlocks", 6, 2},
    {"nBlockSize", 8, 2},
    {"FieldTypeID", 10, 4},
    {"FieldName", 14, 32},
    {"ReafFieldDataType", 46, 2},
    {"ReadDefFieldDataType", 48, 2},
    {"WriteFieldDataType", 50, 2},
    {"WriteDefFieldDataType", 52, 2},
    {"ReadSupport", 54, 2},
    {"OptionsFlags", 56, 2},
    {"ReadStoreFieldDataType", 58, 2},
    {"ReadStoreDefFieldDataType", 60, 2},
};

const TRFIDRecordField* FindField(std::span<const TRFIDRecordField> fields, const char* name) {
  for (const auto& f : fields)
    if (std::strcmp(f.Name, name) == 0) return &f;
  return nullptr;
}

const TRFIDRecordField& TagField(const char* name) {
  // An unknown name gets this entry of width 0, so numbers read as 0, texts as empty, and the
  // setters change nothing.
  static const TRFIDRecordField none{"", 0, 0};
  const auto* f = FindField(kTagTypeFields, name);
  return f ? *f : none;
}

// Whether a flag word of the candidate keeps every listed bit the current word has.
bool KeepsBits(uint32_t current, uint32_t candidate, uint32_t listed) {
  // Bits the candidate has beyond the current word do no harm, only missing ones do. Current 6
  // against candidate 4 with 7 listed leaves 2, so the answer is false.
  return ((current & listed) & ~candidate) == 0;
}
}  // namespace

std::span<const TRFIDRecordField> TagTypeFields() { return kTagTypeFields; }
std::span<const TRFIDRecordField> TagSubtypeFields() { return kTagSubtypeFields; }
const TRFIDRecordField* FindTagTypeField(const char* name) { return FindField(kTagTypeFields, name); }
const TRFIDRecordField* FindTagSubtypeField(const char* name) { return FindField(kTagSubtypeFields, name); }

int32_t GetRecordValue(std::span<const uint8_t> record, const TRFIDRecordField& f) {
  if (f.Width == 2) return GetI16(record, f.Offset);
  if (f.Width == 4) return GetI32(record, f.Offset);
  return 0;
}

void SetRecordValue(std::span<uint8_t> record, const TRFIDRecordField& f, int32_t value) {
  // The cast keeps the low 16 bits, so 65535 stored here reads back as -1 through GetRecordValue.
  if (f.Width == 2) PutU16(record, f.Offset, static_cast<uint16_t>(value));
  if (f.Width == 4) PutI32(record, f.Offset, value);
}

std::string GetRecordText(std::span<const uint8_t> record, const TRFIDRecordField& f) {
  if (f.Width != 32) return {};
  return kadro::platform::GetText(record, f.Offset, 31);
}

void SetRecordText(std::span<uint8_t> record, const TRFIDRecordField& f, const std::string& text) {
  if (f.Width != 32) return;
  // Cutting to 31 bytes leaves room for an ending zero in the 32-byte field.
  PutText(record, f.Offset, 32, CutUtf8(text, 31));
}

int16_t TagSubtypeInfo::nBlocks() const { return GetI16(r_, 6); }
int16_t TagSubtypeInfo::nBlockSize() const { return GetI16(r_, 8); }
uint32_t TagSubtypeInfo::FieldTypeID() const { return GetU32(r_, 10); }
std::string TagSubtypeInfo::FieldName() const { return kadro::platform::GetText(r_, 14, 31); }
uint16_t TagSubtypeInfo::ReadSupport() const { return GetU16(r_, 54); }
uint16_t TagSubtypeInfo::OptionsFlags() const { return GetU16(r_, 56); }

TRFIDTagInfo::TRFIDTagInfo(int tagId, TLabelCore* label) : Label(label) {
  if (label == nullptr || tagId == -1) return;
  if (const TagTypeRecord* r = label->GetVisor().FindTagType(tagId)) Bytes = *r;
}

int32_t TRFIDTagInfo::Get(const char* name) const { return GetRecordValue(Bytes, TagField(name)); }
void TRFIDTagInfo::Set(const char* name, int32_t value) { SetRecordValue(Bytes, TagField(name), value); }
std::string TRFIDTagInfo::GetText(const char* name) const { return GetRecordText(Bytes, TagField(name)); }
void TRFIDTagInfo::SetText(const char* name, const std::string& text) { SetRecordText(Bytes, TagField(name), text); }
uint16_t TRFIDTagInfo::LockItem(int i) const { return GetU16(Bytes, kLockTableOffset + 2 * i); }
void TRFIDTagInfo::SetLockItem(int i, uint16_t v) {
  // The stream reader passes every index of a stored table, and index 8 would already lie at byte
  // 166, past the record.
  if (i >= 0 && i < kLockItems) PutU16(Bytes, kLockTableOffset + 2 * i, v);
}

bool TRFIDTagInfo::IsSame(const TagTypeRecord& record) const {
  // Equality follows the field table, so an entry added there is compared here without further
  // change.
  for (const auto& f : kTagTypeFields) {
    if (f.Width == 32) {
      if (!EqualsNoCase(GetRecordText(Bytes, f), GetRecordText(record, f))) return false;
    } else if (GetRecordValue(Bytes, f) != GetRecordValue(record, f)) {
      return false;
    }
  }
  for (int i = 0; i < kLockItems; ++i)
    if (LockItem(i) != GetU16(record, kLockTableOffset + 2 * i)) return false;
  return true;
}

bool TRFIDTagInfo::IsSame(const TRFIDTagInfo& other) const { return IsSame(other.Bytes); }

void TRFIDTagInfo::Clear() {
  // Both are saved before the fill because the label file's description stream does not carry
  // them; ReadTagInfo clears the rest when that stream is absent.
  const int32_t picture = TagPictureID();
  const int32_t fields = SupportedDataFields();
  Bytes.fill(0);
  Set("TagPictureID", picture);
  Set("SupportedDataFields", fields);
}

// The first failed check ends the comparison. gen2 is assigned only after the flag, memory, option
// and format checks have passed, so its value has meaning only with a true result.
bool TRFIDTagInfo::IsCompatible(const TagTypeRecord& candidate, bool& gen2) const {
  const TRFIDTagInfo c(candidate, Label);
  // Capability and block bits (Flags bit 8 is not compared).
  if (!KeepsBits(Flags(), c.Flags(), 0x1FF7)) return false;
  if (!KeepsBits(static_cast<uint16_t>(Get("BlockFlags")), static_cast<uint16_t>(c.Get("BlockFlags")), 0xFF))
    return false;
  // Memory.
  if (NumberOfBlocks() > c.NumberOfBlocks()) return false;
  // Count and size are compared separately, so 8 blocks of 4 bytes do not fit a type with 4 blocks
  // of 8, though both hold 32 bytes.
  if (BlockSize() > c.BlockSize()) return false;
  // Options (128 and 512 not compared).
  if (!KeepsBits(SetupFlags(), c.SetupFlags(), 0x57F)) return false;
  // Element formats (bit 8 not compared).
  if (!KeepsBits(static_cast<uint16_t>(Get("RFIDElementFormatFlags")),
                 static_cast<uint16_t>(c.Get("RFIDElementFormatFlags")), 0xFF7))
    return false;
  // Field types.
  gen2 = false;
  // A mask of 0 has no bits to miss and would pass the test below against any candidate, so here
  // the tag name must contain gen2, in any letter case.
  if (SupportedDataFields() == 0 && c.SupportedDataFields() > 0) {
    if (ToLowerAscii(TagName()).find("gen2") == std::string::npos) return false;
    gen2 = true;
  } else if ((static_cast<uint32_t>(SupportedDataFields()) & ~static_cast<uint32_t>(c.SupportedDataFields())) != 0) {
    return false;
  }
  // Read-and-store.
  if (!KeepsBits(ReadStoreFlags(), c.ReadStoreFlags(), 0x3F)) return false;
  // Lock table.
  for (int i = 0; i < kLockItems; ++i)
    if (LockItem(i) != c.LockItem(i)) return false;
  return true;
}

bool TRFIDTagInfo::DataFitsFieldTypes(const TagTypeRecord& candidate, const TRFIDTag& tag) const {
  const TRFIDTagInfo c(candidate, Label);
  if (SupportedDataFields() <= 0 || c.SupportedDataFields() <= 0) return false;
  if (Label == nullptr) return false;
  TSVisor& visor = Label->GetVisor();
  // The fields must match the candidate's field types in number, not only fit them one by one.
  if (visor.CountTagSubtypes(c.TagID()) != tag.GetDataFieldCount()) return false;
  const uint32_t offered = static_cast<uint32_t>(c.SupportedDataFields());
  for (const TRFIDTagData& field : tag.DataFields) {
    const TagSubtypeRecord* st = visor.FindTagSubtype(static_cast<int32_t>(field.FieldTypeID));
    if (st == nullptr || (field.FieldTypeID & ~offered) != 0) return false;
    const TagSubtypeInfo type(*st);
    const int room = type.Room();
    if (field.IsEPC) {
      if (!(type.OptionsFlags() & 0x2)) return false;
      // The encoding is measured in bits: 6 blocks of 2 bytes give a room of 12 bytes, or 96 bits.
      if (EpcEncodingBitLength(field) > room * 8) return false;
      continue;
    }
    bool bound = false;
    int length = 0;
    for (const TRFIDBlockData& b : field.Blocks) {
      if (b.VarID != -1) bound = true;
      const int n = static_cast<int>(b.Data.size());
      // Hexadecimal text takes two characters per byte, so 8 characters add 4 bytes in a block of
      // type 128 and 8 bytes in another type.
      length += b.nType == 128 ? n / 2 : n;
    }
    // One block with a variable id exempts the whole field from the room check, its fixed texts
    // included.
    if (!bound && length > room) return false;
  }
  return KeepsBits(ReadStoreFlags(), c.ReadStoreFlags(), 0x3F);
}

std::string GetRFIDTagPictureFile(const TRFIDTagInfo& info) {
  const std::string dir = ProgramDataDir();
  for (const std::string& name :
       {"RFIDTagPicture" + std::to_string(info.TagPictureID()) + ".png", std::string("rfid-tag.png")}) {
    const std::string path = JoinPath(dir, name);
    // Opening the file is the test, so a picture that exists but cannot be read falls through to
    // the next name.
    if (std::ifstream(path, std::ios::binary).good()) return path;
  }
  return {};
}
