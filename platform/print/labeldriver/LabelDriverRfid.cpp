// The RFID records of our label driver.
//
// 6136 settings (144 bytes): u16 144, i16 tag type, i16 antenna offset, u16 0, i16 retries,
//      u32 option bits, i16 tags to stop, i16 power attenuation, reserved.
// 6126 tag data: u16 21 (short form, data from byte 20) or 153 (long form, data from byte 152,
//      with the field type's bit at 20); i16 tag type at 2, u16 part at 6, u16 data length at 8,
//      u32 flags at 16 (0x8: the field's whole EPC).
// 6140 layout of an encoded field: u16 309 (short) or 323 (long), u16 form, u16 field, u16 item
//      count (at most 7), the items, u16 text length at 50 or 64, the texts from 308 or 322.
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"

namespace kadro::platform {
namespace {

int32_t RfidTagMask(const std::array<uint8_t, 166>& t) { return GetI32(t, 86); }

}  // namespace

std::string TagEncoding::Describe() const {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : Data) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return "tag " + std::to_string(TagType) + " part " + std::to_string(Part) + ": " + hex;
}

std::string LabelDriver::EncodingsOfPage(int page) const {
  std::string text;
  for (const TagEncoding& e : encodings_)
    if (e.Page == page) text += e.Describe() + "\n";
  return text;
}

const std::array<uint8_t, 166>* LabelDriver::ModelTagType(int id) const {
  for (const auto& t : model_.TagTypes)
    if (GetI16(t, 4) == id && id != 0) return &t;
  return nullptr;
}

bool LabelDriver::TakeRfidSettings(std::span<const uint8_t> p, std::string& why) {
  if (p.size() < 144 || GetU16(p, 0) != 144) {
    why = "RFID settings of a wrong size";
    return false;
  }
  if (!ModelTagType(GetI16(p, 2))) {
    why = "RFID settings for a tag type the printer does not know";
    return false;
  }
  return true;
}

bool LabelDriver::TakeRfidData(std::span<const uint8_t> p, std::string& why) {
  const uint16_t form = GetU16(p, 0);
  const size_t head = form == 21 ? 20 : form == 153 ? 152 : 0;
  if (head == 0 || p.size() < head || p.size() != head + GetU16(p, 8)) {
    why = "RFID data of a wrong size";
    return false;
  }
  const auto* type = ModelTagType(GetI16(p, 2));
  if (!type) {
    why = "RFID data for a tag type the printer does not know";
    return false;
  }
  // The room: the field type the long form names, else the tag's memory (its fields' rooms
  // together when it has field types and no memory of its own).
  long room = static_cast<long>(GetI16(*type, 10)) * GetI16(*type, 14);
  const int32_t mask = RfidTagMask(*type);
  const int32_t field = head == 152 ? GetI32(p, 20) : 0;
  if (mask != 0) {
    long fields = 0;
    for (const auto& s : model_.TagSubtypes) {
      const int32_t bit = GetI32(s, 10);
      if (bit == 0 || (bit & mask) != bit) continue;
      const long r = static_cast<long>(GetI16(s, 6)) * GetI16(s, 8);
      if (field != 0 && bit == field) room = r;
      fields += r;
    }
    if (field == 0 && room == 0) room = fields;
    if (field != 0 && (field & mask) != field) room = 0;
  }
  const size_t length = GetU16(p, 8);
  if (static_cast<long>(length) > room) {
    why = "RFID data beyond the tag's memory";
    return false;
  }
  TagEncoding e;
  e.Page = pageNumber_;
  e.TagType = GetI16(p, 2);
  e.Part = GetU16(p, 6);
  e.FromOneText = (GetU32(p, 16) & 0x8) != 0;
  e.Data.assign(p.begin() + static_cast<long>(head), p.end());
  encodings_.push_back(std::move(e));
  return true;
}

bool LabelDriver::TakeRfidLayout(std::span<const uint8_t> p, std::string& why) {
  const uint16_t form = GetU16(p, 0);
  const size_t head = form == 309 ? 308 : form == 323 ? 322 : 0;
  const size_t lengthAt = form == 309 ? 50 : 64;
  if (head == 0 || p.size() < head || p.size() != head + GetU16(p, lengthAt) || GetU16(p, 6) > 7) {
    why = "RFID layout of a wrong size";
    return false;
  }
  return true;
}

}  // namespace kadro::platform
