/*
 * Holds a printer's DEVMODE as a plain byte vector and reaches its fields by offset, low byte
 * first, so neither struct padding nor the host's byte order matters. The primitive reads and
 * writes are bounded by the vector, while access to later public fields is also bounded by the
 * stored dmSize. The driver's private part follows the public one and is addressed backwards from
 * its end; the signature tail and the language block are both found that way.
 */
#include "platform/print/DevMode.h"

#include "platform/core/TextConv.h"

#include <cstring>

namespace {

// The smallest public part any driver has shipped: the fields up to and including dmFields.
constexpr size_t MinimumPublicSize = DevModeOffset::Fields + 4;

// Subtracting instead of adding offset and n keeps a huge value from wrapping round. With limit
// 10, offset 8 and n 4, the test is 4 <= 2 and fails.
bool Fits(size_t offset, size_t n, size_t limit) { return offset <= limit && n <= limit - offset; }

}  // namespace

DEVMODE DEVMODE::Make(const std::string& deviceName, uint16_t driverExtra) {
  DEVMODE dm;
  // Everything starts as zero, so no dmFields bit claims a field until a setter turns it on.
  dm.bytes_.assign(DevModeOffset::PublicSize + driverExtra, 0);
  dm.WriteU16(DevModeOffset::SpecVersion, DM_SPECVERSION);
  dm.WriteU16(DevModeOffset::Size, static_cast<uint16_t>(DevModeOffset::PublicSize));
  dm.WriteU16(DevModeOffset::DriverExtra, driverExtra);
  dm.SetDeviceName(deviceName);
  return dm;
}

DEVMODE DEVMODE::FromBytes(std::vector<uint8_t> bytes) {
  DEVMODE dm;
  // The bytes are taken unchecked; IsValid() decides later whether the sizes they state can be
  // believed.
  dm.bytes_ = std::move(bytes);
  return dm;
}

bool DEVMODE::IsValid() const {
  if (bytes_.size() < MinimumPublicSize) return false;
  const size_t size = dmSize();
  const size_t extra = dmDriverExtra();
  // Bytes after the private part are allowed. With a size of 156 and 100 extra bytes, a buffer of
  // 256 or more passes and one of 255 does not.
  return size >= MinimumPublicSize && size + extra <= bytes_.size();
}

std::optional<uint8_t> DEVMODE::ReadU8(size_t offset) const {
  if (!Fits(offset, 1, bytes_.size())) return std::nullopt;
  return bytes_[offset];
}

std::optional<uint16_t> DEVMODE::ReadU16(size_t offset) const {
  if (!Fits(offset, 2, bytes_.size())) return std::nullopt;
  // The bytes 34 12 (hex) give 0x1234.
  return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

std::optional<int16_t> DEVMODE::ReadI16(size_t offset) const {
  const auto v = ReadU16(offset);
  if (!v) return std::nullopt;
  return static_cast<int16_t>(*v);
}

std::optional<uint32_t> DEVMODE::ReadU32(size_t offset) const {
  if (!Fits(offset, 4, bytes_.size())) return std::nullopt;
  return static_cast<uint32_t>(bytes_[offset]) | (static_cast<uint32_t>(bytes_[offset + 1]) << 8) |
         (static_cast<uint32_t>(bytes_[offset + 2]) << 16) | (static_cast<uint32_t>(bytes_[offset + 3]) << 24);
}

std::optional<int32_t> DEVMODE::ReadI32(size_t offset) const {
  const auto v = ReadU32(offset);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

bool DEVMODE::WriteU8(size_t offset, uint8_t v) {
  if (!Fits(offset, 1, bytes_.size())) return false;
  bytes_[offset] = v;
  return true;
}

bool DEVMODE::WriteU16(size_t offset, uint16_t v) {
  if (!Fits(offset, 2, bytes_.size())) return false;
  bytes_[offset] = static_cast<uint8_t>(v);
  bytes_[offset + 1] = static_cast<uint8_t>(v >> 8);
  return true;
}

bool DEVMODE::WriteU32(size_t offset, uint32_t v) {
  if (!Fits(offset, 4, bytes_.size())) return false;
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  return true;
}

bool DEVMODE::ReadBytes(size_t offset, void* out, size_t n) const {
  if (!Fits(offset, n, bytes_.size())) return false;
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (n) std::memcpy(out, bytes_.data() + offset, n);
  return true;
}

bool DEVMODE::WriteBytes(size_t offset, const void* in, size_t n) {
  if (!Fits(offset, n, bytes_.size())) return false;
  if (n) std::memcpy(bytes_.data() + offset, in, n);
  return true;
}

namespace {

std::string ReadFixedText(const DEVMODE& dm, size_t offset, size_t room) {
  // `room` must not exceed these 64 bytes: ReadBytes checks the source range, not the target.
  char buffer[64] = {};
  if (!dm.ReadBytes(offset, buffer, room)) return {};
  // The stored text may fill its field without a terminating zero, so the search for one stops at
  // `room`.
  return std::string(buffer, strnlen(buffer, room));
}

void WriteFixedText(DEVMODE& dm, size_t offset, size_t room, const std::string& text) {
  char buffer[64] = {};
  // Asking for room - 1 bytes keeps the last zero of the buffer as terminator: a 32-byte field
  // takes at most 31 bytes of text.
  const std::string_view cut = kadro::platform::CutUtf8(text, room - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  // The whole field is written, zeros included, so nothing of a longer earlier name remains.
  dm.WriteBytes(offset, buffer, room);
}

}  // namespace

std::string DEVMODE::DeviceName() const { return ReadFixedText(*this, DevModeOffset::DeviceName, CCHDEVICENAME); }

void DEVMODE::SetDeviceName(const std::string& name) {
  WriteFixedText(*this, DevModeOffset::DeviceName, CCHDEVICENAME, name);
}

std::string DEVMODE::FormName() const {
  // In a shorter, older structure this offset can lie in the driver's private data, so the limit
  // is dmSize and not the length of the buffer.
  if (!Fits(DevModeOffset::FormName, CCHFORMNAME, dmSize())) return {};
  return ReadFixedText(*this, DevModeOffset::FormName, CCHFORMNAME);
}

void DEVMODE::SetFormName(const std::string& name) {
  // Without room for the field the call does nothing; writing anyway could overwrite private
  // driver data.
  if (!Fits(DevModeOffset::FormName, CCHFORMNAME, dmSize())) return;
  WriteFixedText(*this, DevModeOffset::FormName, CCHFORMNAME, name);
  WriteU32(DevModeOffset::Fields, dmFields() | DM_FORMNAME);
}

uint32_t DEVMODE::PublicField(size_t offset, size_t n) const {
  // An absent field answers 0, which the caller cannot tell from a stored 0.
  if (!Fits(offset, n, dmSize())) return 0;
  return n == 2 ? ReadU16(offset).value_or(0) : ReadU32(offset).value_or(0);
}

void DEVMODE::SetField16(size_t offset, int16_t v, uint32_t bit) {
  if (!Fits(offset, 2, dmSize())) return;
  // The bit that declares the field set is added only once the value has been written.
  if (WriteI16(offset, v)) WriteU32(DevModeOffset::Fields, dmFields() | bit);
}

size_t DEVMODE::PrivateBegin() const { return IsValid() ? dmSize() : 0; }

size_t DEVMODE::PrivateEnd() const { return IsValid() ? static_cast<size_t>(dmSize()) + dmDriverExtra() : 0; }

// Converts a distance back from the end of the private part into an offset from the start of the
// buffer. With a public size of 156 and 100 private bytes the end is 256, so back 61 gives 195 and
// back 101 is refused. The n bytes must also fit before that end: back 1 with n 2 fails.
std::optional<size_t> DEVMODE::PrivateOffsetFromEnd(long back, size_t n) const {
  if (!IsValid() || back <= 0) return std::nullopt;
  const size_t begin = PrivateBegin();
  const size_t end = PrivateEnd();
  if (static_cast<unsigned long>(back) > end - begin) return std::nullopt;
  const size_t offset = end - static_cast<size_t>(back);
  if (!Fits(offset, n, end)) return std::nullopt;
  return offset;
}

// The caller must pass a pointer to a complete tail; only null is checked here. Either of the two
// signatures is accepted.
bool IsKadroDriverSignature(const uint8_t* tail) {
  if (!tail) return false;
  const uint8_t* sig = tail + DriverDevModeTail::SignatureOffset;
  return std::memcmp(sig, KadroDriverSignature, DriverDevModeTail::SignatureLength) == 0 ||
         std::memcmp(sig, KadroDriverSignature64, DriverDevModeTail::SignatureLength) == 0;
}

std::optional<size_t> DriverTailOffset(const DEVMODE& dm) {
  // Requiring enough private bytes first keeps the subtraction below from reaching back into the
  // public fields.
  if (!dm.IsValid() || dm.dmDriverExtra() < DriverDevModeTail::Size) return std::nullopt;
  return dm.PrivateEnd() - DriverDevModeTail::Size;
}

bool HasKadroDriverData(const DEVMODE& dm) {
  const auto offset = DriverTailOffset(dm);
  if (!offset) return false;
  return IsKadroDriverSignature(dm.Bytes().data() + *offset);
}

std::optional<DriverDevModeTail> ReadDriverTail(const DEVMODE& dm) {
  const auto offset = DriverTailOffset(dm);
  if (!offset) return std::nullopt;
  DriverDevModeTail tail;
  tail.ModeWord = dm.ReadU16(*offset).value_or(0);
  // The tail is three 16-bit words at 0, 2 and 4 plus the signature; WriteDriverTail must use the
  // same offsets.
  tail.DataVersion = dm.ReadI16(*offset + 2).value_or(0);
  tail.Reserved = dm.ReadI16(*offset + 4).value_or(0);
  dm.ReadBytes(*offset + DriverDevModeTail::SignatureOffset, tail.Signature, DriverDevModeTail::SignatureLength);
  return tail;
}

bool WriteDriverTail(DEVMODE& dm, const DriverDevModeTail& tail) {
  const auto offset = DriverTailOffset(dm);
  if (!offset) return false;
  dm.WriteU16(*offset, tail.ModeWord);
  dm.WriteI16(*offset + 2, tail.DataVersion);
  dm.WriteI16(*offset + 4, tail.Reserved);
  return dm.WriteBytes(*offset + DriverDevModeTail::SignatureOffset, tail.Signature,
                       DriverDevModeTail::SignatureLength);
}

bool SetDriverModeWord(DEVMODE& dm, uint16_t mode) {
  const auto offset = DriverTailOffset(dm);
  return offset && dm.WriteU16(*offset, mode);
}

std::optional<size_t> FindDevModeLanguageBlock(const DEVMODE& dm) {
  // The four counts A, B, C, D and the block they place.
  const auto a = dm.PrivateOffsetFromEnd(61, 2);
  const auto b = dm.PrivateOffsetFromEnd(59, 2);
  const auto c = dm.PrivateOffsetFromEnd(57, 2);
  const auto d = dm.PrivateOffsetFromEnd(55, 2);
  if (!a || !b || !c || !d) return std::nullopt;
  // All four offsets were checked for two bytes above, so these reads have a value.
  const long countA = *dm.ReadI16(*a);
  const long countB = *dm.ReadI16(*b);
  const long countC = *dm.ReadI16(*c);
  const long countD = *dm.ReadI16(*d);
  // The block's place depends on the counts. With A=2, B=3, C=10 and D=5 it starts 59 + 30 + 8 + 5
  // = 102 bytes before the end. The product of two 16-bit counts is at most 2^30, so the sum fits
  // even a 32-bit long.
  const long back = 59 + countB * countC + 4 * countA + countD;
  // The block (version word and language word) must end before the counts begin.
  if (back < 61 + 4) return std::nullopt;
  // Counts that would place the block before the private part give no offset here.
  return dm.PrivateOffsetFromEnd(back, 4);
}

bool WriteDevModeLanguage(DEVMODE& dm, uint16_t languageId) {
  const auto block = FindDevModeLanguageBlock(dm);
  if (!block) return false;
  // The block's first word must be at least 4 before the language word after it is written;
  // otherwise nothing changes.
  if (dm.ReadI16(*block).value_or(0) < 4) return false;
  return dm.WriteU16(*block + 2, languageId);
}
