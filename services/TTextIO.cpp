/*
 * Turns typed values into text and back on top of four storage hooks that a subclass provides. A
 * write formats its value and hands it to PutValue or PutText; a read takes the next text through
 * TakeValue or TakeText and converts it, calling Fail when the text does not fit the type. Values
 * carry no type mark, so reads must follow the order and types of the writes. The code after a
 * Fail call relies on it not returning.
 */
#include "services/TTextIO.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/core/GlobalMemory.h"

// --- hex of raw blocks

std::string TTextIO::ToHex(const void* data, size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(size * 2);
  // Unsigned bytes keep the shifted index within 0 to 15; the high half comes first, so 63 becomes
  // "3F".
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

int TTextIO::HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes digits of either case, two per byte. An odd length is refused before out is touched, but a
// bad digit leaves the bytes decoded so far in out, so use out only after true.
bool TTextIO::FromHex(std::string_view hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// --- taking values

bool TTextIO::ParseInteger(const std::string& text, int64_t& value) const {
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, value);
  // The whole text must be used up: "12px" stops at p, "12px" being longer, and is refused.
  // Blanks, a leading plus sign and numbers beyond 64 bits are refused too.
  return ec == std::errc() && p == e && b != e;
}

int64_t TTextIO::TakeInteger() {
  std::string where;
  std::string text = TakeValue(where);
  int64_t v = 0;
  if (!ParseInteger(text, v)) Fail("not a number: " + where);
  return v;
}

std::string TTextIO::TakeBlock() {
  std::string where;
  std::string text = TakeValue(where);
  std::string bytes;
  if (!FromHex(text, bytes)) Fail("not a block of bytes: " + where);
  return bytes;
}

// --- the typed pairs

void TTextIO::ReadBytes(void* data, int length) { ReadHugeBytes(data, length); }

void TTextIO::ReadHugeBytes(void* data, long length) {
  if (length < 0) Fail("negative block length");
  std::string bytes = TakeBlock();
  // A longer stored block is accepted and its tail dropped; only a shorter one fails, before data
  // is touched.
  if (bytes.size() < static_cast<size_t>(length)) Fail("the stored block is shorter than the read");
  // With length 0 the stored value has still been taken, but data is not used and may be null.
  if (length) std::memcpy(data, bytes.data(), static_cast<size_t>(length));
}

// A length of 0 or less still stores an empty value, which keeps the positions of later values in
// step.
void TTextIO::WriteBytes(const void* data, int length, const char* key) {
  PutValue(key, ToHex(data, length > 0 ? static_cast<size_t>(length) : 0));
}

void TTextIO::WriteHugeBytes(const void* data, long length, const char* key) {
  PutValue(key, ToHex(data, length > 0 ? static_cast<size_t>(length) : 0));
}

void TTextIO::ReadBlock(std::string& bytes) { bytes = TakeBlock(); }

// Overwrites the caller's handle without releasing the block it named before.
void TTextIO::ReadHandle(HGLOBAL& handle) { handle = NewHandle(TakeBlock()); }

void TTextIO::WriteHandle(HGLOBAL handle, const char* key) {
  size_t size = GlobalSize(handle);
  // An empty block is not locked; it is stored as an empty value.
  const void* data = size ? GlobalLock(handle) : nullptr;
  std::string hex = ToHex(data, size);
  if (data) GlobalUnlock(handle);
  PutValue(key, std::move(hex));
}

// The integer reads narrow by cast, without a range check. A text of 4294967295 read here gives
// -1.
void TTextIO::ReadInt(int& value) { value = static_cast<int32_t>(TakeInteger()); }
void TTextIO::WriteInt(int value, const char* key) { PutValue(key, std::to_string(value)); }
void TTextIO::ReadUInt(unsigned int& value) { value = static_cast<uint32_t>(TakeInteger()); }
void TTextIO::WriteUInt(unsigned int value, const char* key) { PutValue(key, std::to_string(value)); }
// Only the low 16 bits are kept: 70000 reads as 4464.
void TTextIO::ReadUShort(unsigned short& value) { value = static_cast<uint16_t>(TakeInteger()); }
void TTextIO::WriteUShort(unsigned short value, const char* key) { PutValue(key, std::to_string(value)); }
void TTextIO::ReadShort(short& value) { value = static_cast<int16_t>(TakeInteger()); }
void TTextIO::WriteShort(short value, const char* key) { PutValue(key, std::to_string(value)); }
void TTextIO::ReadLong(long& value) { value = static_cast<int32_t>(TakeInteger()); }
// Where long has 64 bits, 3000000000 is stored as 2147483647; unclamped, the cast in ReadLong
// would turn it negative.
void TTextIO::WriteLong(long value, const char* key) {
  PutValue(key, std::to_string(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max())));
}
void TTextIO::ReadULong(unsigned long& value) { value = static_cast<uint32_t>(TakeInteger()); }
void TTextIO::WriteULong(unsigned long value, const char* key) {
  PutValue(key, std::to_string(std::min<unsigned long>(value, std::numeric_limits<uint32_t>::max())));
}
void TTextIO::ReadChar(char& value) { value = static_cast<char>(static_cast<int8_t>(TakeInteger())); }
// The cast gives the same text whether the platform's char is signed or not: byte 0xE9 is stored
// as -23.
void TTextIO::WriteChar(char value, const char* key) {
  PutValue(key, std::to_string(static_cast<int>(static_cast<signed char>(value))));
}
void TTextIO::ReadUChar(unsigned char& value) { value = static_cast<uint8_t>(TakeInteger()); }
void TTextIO::WriteUChar(unsigned char value, const char* key) { PutValue(key, std::to_string(value)); }
void TTextIO::ReadBool(bool& value) { value = TakeInteger() != 0; }
void TTextIO::WriteBool(bool value, const char* key) { PutValue(key, value ? "1" : "0"); }

void TTextIO::ReadDouble(double& value) {
  std::string where;
  std::string text = TakeValue(where);
  const char* b = text.data();
  const char* e = b + text.size();
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // As with integers, trailing characters make the text invalid; value is set only after this
  // check.
  if (ec != std::errc() || p != e || b == e) Fail("not a number: " + where);
  value = v;
}

void TTextIO::WriteDouble(double value, const char* key) {
  char buf[64];
  // The shortest form of a double fits well within 64 characters, so the error code needs no
  // check. The result does not depend on the locale and has no terminator, hence the string built
  // from buf and p.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  PutValue(key, std::string(buf, p));
}

void TTextIO::ReadText(char* buffer, int capacity) { CopyToBuffer(TakeText(), buffer, capacity); }
// A null text is stored as an empty one, so it reads back as empty, not as null.
void TTextIO::WriteText(const char* text, const char* key, bool) { PutText(key, text ? text : ""); }
void TTextIO::ReadString(std::string& value) { value = TakeText(); }
void TTextIO::WriteString(const std::string& value, const char* key, bool) { PutText(key, value); }

void TTextIO::ReadColor(TColor& value) {
  value = TColor(static_cast<COLORREF>(static_cast<uint32_t>(TakeInteger())));
}
void TTextIO::WriteColor(const TColor& value, const char* key) {
  PutValue(key, std::to_string(value.GetValue()));
}

void TTextIO::ReadContents(TKadroContents& value) { value = TKadroContents(TakeText()); }
void TTextIO::WriteContents(const TKadroContents& value, const char* key) { PutText(key, value.Narrow()); }

bool TTextIO::IsStreamPresent(int) const { return true; }
