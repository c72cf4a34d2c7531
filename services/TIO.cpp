/*
 * Stores typed values in numbered sub-streams, each value led by a one-byte tag that the matching
 * read checks, with numbers in little-endian order. The typed methods work on the stream chosen by
 * SetCurrentStream: a read without an attached stream fails, while a write without one is dropped.
 * Streams are attached by the caller, or made by Open from a memory block or a file that holds all
 * the slots in one container. After Open, changes live in string streams until Close packs them
 * and writes them back. Failures are thrown as TXIO.
 */
#include "services/TIO.h"


#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include "platform/core/FileAccess.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/TextConv.h"

namespace {

// The tags are part of the stored format: renumbering one makes existing streams unreadable.
enum Tag : uint8_t {
  kBytes = 0x01,
  kChar = 0x02,
  kUChar = 0x03,
  kShort = 0x04,
  kUShort = 0x05,
  kInt = 0x06,
  kUInt = 0x07,
  kBool = 0x08,
  kDouble = 0x09,
  kText = 0x0A,
  kColor = 0x0B,
  kContents = 0x0C,
};

// Number of value bytes after the tag. A result of 0 means that the tag is not an integer, and
// ReadInteger relies on this to refuse it.
constexpr int kIntegerWidth(uint8_t tag) {
  switch (tag) {
    case kChar:
    case kUChar:
    case kBool:
      return 1;
    case kShort:
    case kUShort:
      return 2;
    case kInt:
    case kUInt:
      return 4;
    default:
      return 0;
  }
}

// Text is taken in pieces of this size, so that a length field that lies costs no more memory
// than the bytes really present.
constexpr size_t kPiece = 64 * 1024;

constexpr char kContainerMark[4] = {'K', 'D', 'I', 'O'};

// Reading a file form larger than this is refused rather than loaded whole.
constexpr int64_t kMaxFileForm = int64_t{1} << 30;

// Writes the lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01
// 00 00. GetLe is the inverse.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t GetLe(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  // The byte is widened before the shift, because shifting a plain int by 32 or more is undefined
  // and an 8-byte double needs shifts up to 56.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// A long may have 64 bits, but the stream keeps 4 bytes. Clamping turns 5000000000 into
// 2147483647, where plain truncation would give 705032704.
int32_t ClampToInt32(long value) {
  return static_cast<int32_t>(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

uint32_t ClampToUInt32(unsigned long value) {
  return static_cast<uint32_t>(std::min<unsigned long>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

TIO::TIO() = default;

TIO::~TIO() = default;

// Does not return: it throws TXIO with the stream's name, or its number when it has no name,
// placed before the reason. Code after a call to it may therefore rely on the tested condition.
void TIO::Fail(const std::string& what) const {
  // A stream number outside the table (a caller may select any) has no name.
  const std::string name = current_ >= 0 && current_ < kStreamCount ? names_[static_cast<size_t>(current_)] : std::string();
  throw TXIO(name.empty() ? "Stream " + std::to_string(current_) + ": " + what : "Stream \"" + name + "\": " + what);
}

bool TIO::HoldsUnreadBytes(int n) const {
  std::istream* in = GetInStream(n);
  // sgetc looks at the next byte without consuming it and without setting the stream's end flag,
  // so the test does not disturb later reads.
  return in && in->good() && in->rdbuf() && in->rdbuf()->sgetc() != std::char_traits<char>::eof();
}

void TIO::NameStream(int n, std::string name) {
  if (n >= 0 && n < kStreamCount) names_[static_cast<size_t>(n)] = std::move(name);
}

void TIO::NoteDamage(int n, const std::string& what) {
  // The first damage is kept, since later failures are often only its consequences.
  if (!damage_.empty()) return;
  const std::string& name = n >= 0 && n < kStreamCount ? names_[static_cast<size_t>(n)] : std::string();
  const std::string which = name.empty() ? "Stream " + std::to_string(n) : "The stream \"" + name + "\"";
  // The failure's own text already names the slot: keep only what failed.
  const size_t colon = what.find(": ");
  // Skips the two characters of the separator: 'Stream "x": read past the end' leaves 'read past
  // the end'. A text without a separator is used whole.
  damage_ = which + " of the label file is damaged: " + (colon == std::string::npos ? what : what.substr(colon + 2));
}

// --- sub-streams

void TIO::SetCurrentStream(int n) { current_ = n; }

// Only the pointer is kept: the caller owns the stream and must keep it alive while it is
// attached. A number outside the table is ignored.
void TIO::AttachInStream(int n, std::istream* in) {
  if (n >= 0 && n < kStreamCount) in_[n] = in;
}

void TIO::AttachOutStream(int n, std::ostream* out) {
  if (n >= 0 && n < kStreamCount) out_[n] = out;
}

std::istream* TIO::GetInStream(int n) const {
  return n >= 0 && n < kStreamCount ? in_[n] : nullptr;
}

std::ostream* TIO::GetOutStream(int n) const {
  return n >= 0 && n < kStreamCount ? out_[n] : nullptr;
}

bool TIO::IsStreamPresent(int n) const { return GetInStream(n) || GetOutStream(n); }

void TIO::Rewind() {
  if (std::istream* in = GetInStream(current_)) {
    // The flags are cleared first, because seekg does nothing on a stream whose last read has
    // failed.
    in->clear();
    in->seekg(0);
  }
  if (std::ostream* out = GetOutStream(current_)) {
    out->clear();
    out->seekp(0);
  }
}

void TIO::Flush() {
  if (std::ostream* out = GetOutStream(current_)) {
    out->flush();
    if (!*out) Fail("the output could not be written");
  }
}

// Reading needs a stream, so a missing one is an error here, whereas Out returns null and lets the
// writers leave quietly.
std::istream& TIO::In() {
  std::istream* in = GetInStream(current_);
  if (!in) Fail("no stream to read from");
  return *in;
}

std::ostream* TIO::Out() { return GetOutStream(current_); }

// --- low-level reading

uint8_t TIO::PeekTag(std::istream& in) {
  int c = in.peek();
  if (c == std::char_traits<char>::eof()) Fail("read past the end");
  return static_cast<uint8_t>(c);
}

void TIO::ReadExact(std::istream& in, void* data, size_t size) {
  if (size == 0) return;
  in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  if (static_cast<size_t>(in.gcount()) != size) {
    // The value's tag was there: the stream ends inside the value.
    NoteDamage(current_, "a value is cut short");
    Fail("read past the end");
  }
}

// Reads the bytes away instead of seeking, so that a block cut short is noticed by ReadExact.
void TIO::SkipExact(std::istream& in, uint64_t size) {
  char scratch[4096];
  while (size > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(size, sizeof scratch));
    ReadExact(in, scratch, piece);
    size -= piece;
  }
}

// Checks the tag, then consumes it together with the 4-byte length. The length comes from the
// stream and is not yet compared with the bytes present; the reads that follow find out.
uint64_t TIO::ReadLengthHeader(std::istream& in, uint8_t tag, const char* expected) {
  if (PeekTag(in) != tag) Fail(expected);
  unsigned char b[5];
  ReadExact(in, b, 5);
  return GetLe(b + 1, 4);
}

// Taken in bounded pieces: a length that runs past the end of the stream costs at most one piece
// of memory before the read fails.
void TIO::ReadPieces(std::istream& in, uint64_t length, std::string& out) {
  while (length > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(length, kPiece));
    size_t at = out.size();
    out.resize(at + piece);
    ReadExact(in, out.data() + at, piece);
    length -= piece;
  }
}

// --- low-level writing

void TIO::WriteInteger(uint8_t tag, int64_t value) {
  std::ostream* out = Out();
  if (!out) return;
  // Room for the tag and the widest integer, 4 bytes. The tag given must be an integer tag, or the
  // tag alone is written.
  char buf[5];
  buf[0] = static_cast<char>(tag);
  int width = kIntegerWidth(tag);
  for (int i = 0; i < width; ++i) buf[1 + i] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
  out->write(buf, 1 + width);
  if (!*out) Fail("the output could not be written");
}

void TIO::WriteLengthBlock(uint8_t tag, const void* data, size_t size) {
  std::ostream* out = Out();
  if (!out) return;
  // The length field has 4 bytes. A larger size would be stored truncated and the reader would
  // take the rest of the data for new values.
  if (size > std::numeric_limits<uint32_t>::max()) Fail("value too large for the stream");
  char head[5];
  head[0] = static_cast<char>(tag);
  for (int i = 0; i < 4; ++i) head[1 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  out->write(head, 5);
  if (size) out->write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!*out) Fail("the output could not be written");
}

// Accepts any integer tag and widens the value by its stored type, not by the type the caller
// wants. The bytes FE FF give -2 under kShort and 65534 under kUShort.
int64_t TIO::ReadInteger() {
  std::istream& in = In();
  uint8_t tag = PeekTag(in);
  int width = kIntegerWidth(tag);
  if (width == 0) Fail("an integer was expected");
  unsigned char b[5];
  ReadExact(in, b, 1 + width);
  uint64_t raw = GetLe(b + 1, width);
  switch (tag) {
    case kChar:
      return static_cast<int8_t>(raw);
    case kShort:
      return static_cast<int16_t>(raw);
    case kInt:
      return static_cast<int32_t>(raw);
    case kBool:
      return raw != 0;
    default:
      return static_cast<int64_t>(raw);
  }
}

void TIO::ReadTextInto(std::string& value) {
  std::istream& in = In();
  uint64_t length = ReadLengthHeader(in, kText, "a text was expected");
  // Cleared first because ReadPieces appends. When the stream ends early, value is left with the
  // part that was read.
  value.clear();
  ReadPieces(in, length, value);
}

void TIO::ReadBlockInto(void* data, uint64_t length) {
  std::istream& in = In();
  uint64_t stored = ReadLengthHeader(in, kBytes, "a block of bytes was expected");
  // A longer stored block is accepted: with 12 bytes stored and 8 asked for, the first 8 are
  // copied and 4 skipped, so that the next read starts at a tag. A shorter one fails before data
  // is touched.
  if (stored < length) Fail("the stored block is shorter than the read");
  ReadExact(in, data, static_cast<size_t>(length));
  SkipExact(in, stored - length);
}

// --- the typed pairs

void TIO::ReadBytes(void* data, int length) {
  if (length < 0) Fail("negative block length");
  ReadBlockInto(data, static_cast<uint64_t>(length));
}

// A length of zero or less writes an empty block, so the value still takes its place in the order
// that the reader follows. The last argument is not stored.
void TIO::WriteBytes(const void* data, int length, const char*) {
  WriteLengthBlock(kBytes, data, length > 0 ? static_cast<size_t>(length) : 0);
}

void TIO::ReadHugeBytes(void* data, long length) {
  if (length < 0) Fail("negative block length");
  ReadBlockInto(data, static_cast<uint64_t>(length));
}

void TIO::WriteHugeBytes(const void* data, long length, const char*) {
  WriteLengthBlock(kBytes, data, length > 0 ? static_cast<size_t>(length) : 0);
}

void TIO::ReadBlock(std::string& bytes) {
  std::istream& in = In();
  bytes.clear();
  ReadPieces(in, ReadLengthHeader(in, kBytes, "a block of bytes was expected"), bytes);
}

// The bytes are collected first, so handle changes only after a complete read. An empty block
// gives a null handle.
void TIO::ReadHandle(HGLOBAL& handle) {
  std::istream& in = In();
  std::string bytes;
  ReadPieces(in, ReadLengthHeader(in, kBytes, "a block of bytes was expected"), bytes);
  handle = NewHandle(bytes);
}

void TIO::WriteHandle(HGLOBAL handle, const char*) {
  // The whole block is written, and GlobalSize may report more than was asked for at allocation. A
  // null or empty handle becomes an empty block, which ReadHandle turns back into null.
  size_t size = GlobalSize(handle);
  const void* data = size ? GlobalLock(handle) : nullptr;
  try {
    WriteLengthBlock(kBytes, data, size);
  } catch (...) {
    // WriteLengthBlock can throw, and the lock must be given back on that path too.
    if (data) GlobalUnlock(handle);
    throw;
  }
  if (data) GlobalUnlock(handle);
}

// The integer readers take any integer tag and then cut the value to their own type: 300 written
// by WriteInt and read by ReadUChar gives 44.
void TIO::ReadInt(int& value) { value = static_cast<int32_t>(ReadInteger()); }
void TIO::WriteInt(int value, const char*) { WriteInteger(kInt, value); }

void TIO::ReadUInt(unsigned int& value) { value = static_cast<uint32_t>(ReadInteger()); }
void TIO::WriteUInt(unsigned int value, const char*) { WriteInteger(kUInt, value); }

void TIO::ReadUShort(unsigned short& value) { value = static_cast<uint16_t>(ReadInteger()); }
void TIO::WriteUShort(unsigned short value, const char*) { WriteInteger(kUShort, value); }

void TIO::ReadShort(short& value) { value = static_cast<int16_t>(ReadInteger()); }
void TIO::WriteShort(short value, const char*) { WriteInteger(kShort, value); }

void TIO::ReadLong(long& value) { value = static_cast<int32_t>(ReadInteger()); }
void TIO::WriteLong(long value, const char*) { WriteInteger(kInt, ClampToInt32(value)); }

void TIO::ReadULong(unsigned long& value) { value = static_cast<uint32_t>(ReadInteger()); }
void TIO::WriteULong(unsigned long value, const char*) { WriteInteger(kUInt, ClampToUInt32(value)); }

void TIO::ReadChar(char& value) { value = static_cast<char>(static_cast<int8_t>(ReadInteger())); }
void TIO::WriteChar(char value, const char*) { WriteInteger(kChar, static_cast<int8_t>(value)); }

void TIO::ReadUChar(unsigned char& value) { value = static_cast<uint8_t>(ReadInteger()); }
void TIO::WriteUChar(unsigned char value, const char*) { WriteInteger(kUChar, value); }

void TIO::ReadBool(bool& value) { value = ReadInteger() != 0; }
void TIO::WriteBool(bool value, const char*) { WriteInteger(kBool, value ? 1 : 0); }

void TIO::ReadDouble(double& value) {
  std::istream& in = In();
  if (PeekTag(in) != kDouble) Fail("a double was expected");
  unsigned char b[9];
  ReadExact(in, b, 9);
  // The 8 bytes are the double's bit pattern, so the value returns exactly, without rounding
  // through text.
  value = std::bit_cast<double>(GetLe(b + 1, 8));
}

void TIO::WriteDouble(double value, const char*) {
  std::ostream* out = Out();
  if (!out) return;
  std::string buf(1, static_cast<char>(kDouble));
  PutLe(buf, std::bit_cast<uint64_t>(value), 8);
  out->write(buf.data(), static_cast<std::streamsize>(buf.size()));
  if (!*out) Fail("the output could not be written");
}

void TIO::ReadText(char* buffer, int capacity) {
  std::string text;
  // The whole text is read before it is cut to the buffer, so the stream stands at the next value
  // even when buffer is null or too small.
  ReadTextInto(text);
  CopyToBuffer(text, buffer, capacity);
}

void TIO::CopyToBuffer(std::string_view text, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  // One byte is held back for the closing zero: a capacity of 5 leaves 4 bytes of text.
  std::string_view cut = kadro::platform::CutUtf8(text, static_cast<size_t>(capacity - 1));
  // Text with an embedded zero ends there, as it would in a character buffer.
  size_t zero = cut.find('\0');
  if (zero != std::string_view::npos) cut = cut.substr(0, zero);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
}

HGLOBAL TIO::NewHandle(const std::string& bytes) const {
  // GlobalAlloc of 0 movable bytes would give a discarded block that cannot be locked, so no bytes
  // means no handle. Otherwise the caller receives the block and must free it.
  if (bytes.empty()) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) Fail("out of memory");
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

void TIO::WriteText(const char* text, const char*, bool) {
  // A null pointer is stored as an empty text. The length ends at the first zero byte, while
  // WriteString stores the full size, embedded zeros included.
  const char* t = text ? text : "";
  WriteLengthBlock(kText, t, std::strlen(t));
}

void TIO::ReadString(std::string& value) { ReadTextInto(value); }

void TIO::WriteString(const std::string& value, const char*, bool) {
  WriteLengthBlock(kText, value.data(), value.size());
}

void TIO::ReadColor(TColor& value) {
  std::istream& in = In();
  if (PeekTag(in) != kColor) Fail("a colour was expected");
  unsigned char b[5];
  ReadExact(in, b, 5);
  value = TColor(static_cast<COLORREF>(GetLe(b + 1, 4)));
}

void TIO::WriteColor(const TColor& value, const char*) {
  std::ostream* out = Out();
  if (!out) return;
  std::string buf(1, static_cast<char>(kColor));
  PutLe(buf, value.GetValue(), 4);
  out->write(buf.data(), static_cast<std::streamsize>(buf.size()));
  if (!*out) Fail("the output could not be written");
}

void TIO::ReadContents(TKadroContents& value) {
  std::istream& in = In();
  uint8_t tag = PeekTag(in);
  // Plain texts are accepted as well, so a field written by WriteText or WriteString can be read
  // as contents.
  if (tag == kText) {
    std::string text;
    ReadTextInto(text);
    value = TKadroContents(std::move(text));
    return;
  }
  if (tag != kContents) Fail("a text was expected");
  // Tag, form byte and 4-byte count. The count means bytes in form 0 and 16-bit units in form 1,
  // so a wide text of 3 units takes 6 + 6 = 12 bytes.
  unsigned char b[6];
  ReadExact(in, b, 6);
  uint8_t form = b[1];
  uint64_t count = GetLe(b + 2, 4);
  if (form > 1) Fail("unknown text form");
  if (form == 0) {
    std::string text;
    ReadPieces(in, count, text);
    value = TKadroContents(std::move(text));
    return;
  }
  std::u16string wide;
  unsigned char unit[4096];
  while (count > 0) {
    // At most 2048 units at a time, so that a false count fails at the end of the stream without a
    // large allocation up front.
    size_t units = static_cast<size_t>(std::min<uint64_t>(count, sizeof unit / 2));
    ReadExact(in, unit, units * 2);
    for (size_t i = 0; i < units; ++i)
      wide.push_back(static_cast<char16_t>(unit[2 * i] | (unit[2 * i + 1] << 8)));
    count -= units;
  }
  value = TKadroContents(std::move(wide));
}

void TIO::WriteContents(const TKadroContents& value, const char*) {
  std::ostream* out = Out();
  if (!out) return;
  // The value is assembled in buf and written in one call, so a text found to be too large leaves
  // nothing in the stream.
  std::string buf(1, static_cast<char>(kContents));
  if (value.IsWide()) {
    std::u16string wide = value.Wide();
    if (wide.size() > std::numeric_limits<uint32_t>::max()) Fail("value too large for the stream");
    buf.push_back(1);
    PutLe(buf, wide.size(), 4);
    for (char16_t c : wide) PutLe(buf, c, 2);
  } else {
    std::string narrow = value.Narrow();
    if (narrow.size() > std::numeric_limits<uint32_t>::max()) Fail("value too large for the stream");
    buf.push_back(0);
    PutLe(buf, narrow.size(), 4);
    buf += narrow;
  }
  out->write(buf.data(), static_cast<std::streamsize>(buf.size()));
  if (!*out) Fail("the output could not be written");
}

// --- the memory and file forms

std::string TIO::PackSlots(const std::array<std::string, kStreamCount>& slots) {
  std::string payload;
  for (int n = 0; n < kStreamCount; ++n) {
    if (slots[n].empty()) continue;
    payload.push_back(static_cast<char>(n));
    PutLe(payload, slots[n].size(), 4);
    payload += slots[n];
  }
  std::string out(kContainerMark, 4);
  PutLe(out, payload.size(), 4);
  return out + payload;
}

// Tolerant reading: data without the mark gives empty slots, and a cut container gives what can be
// recovered. IsCompleteContainer walks the same layout but refuses such a cut.
std::array<std::string, TIO::kStreamCount> TIO::UnpackSlots(const unsigned char* data, size_t size) {
  std::array<std::string, kStreamCount> slots;
  if (!data || size < 8 || std::memcmp(data, kContainerMark, 4) != 0) return slots;
  // The payload length sets the end, because a block or file may have spare bytes behind it; it is
  // limited to the bytes present. The size test above keeps size - 8 from wrapping.
  size_t end = 8 + static_cast<size_t>(std::min<uint64_t>(GetLe(data + 4, 4), size - 8));
  size_t at = 8;
  while (at + 5 <= end) {
    int n = data[at];
    size_t length = static_cast<size_t>(GetLe(data + at + 1, 4));
    at += 5;
    if (n >= kStreamCount || !slots[n].empty()) break;  // not ours: keep what came before
    // A record that claims more than is left is shortened to the rest, which also ends the loop.
    size_t take = std::min(length, end - at);
    slots[n].assign(reinterpret_cast<const char*>(data + at), take);
    at += take;
  }
  return slots;
}

bool TIO::IsCompleteContainer(const unsigned char* data, size_t size) {
  if (!data || size < 8 || std::memcmp(data, kContainerMark, 4) != 0) return false;
  const uint64_t payload = GetLe(data + 4, 4);
  if (payload > size - 8) return false;
  const size_t end = 8 + static_cast<size_t>(payload);
  size_t at = 8;
  while (at < end) {
    if (end - at < 5 || data[at] >= kStreamCount) return false;
    const uint64_t length = GetLe(data + at + 1, 4);
    at += 5;
    // Compared with the space left, not as at + length, so a huge length cannot overflow the sum.
    if (length > end - at) return false;
    at += static_cast<size_t>(length);
  }
  return true;
}

// Takes the address of the caller's handle, since Close and Strip may replace the block. The
// variable must outlive those calls.
void TIO::SetMemoryHandle(HGLOBAL* handle) {
  form_ = Form::Memory;
  handle_ = handle;
  fd_ = -1;
}

// The descriptor stays the caller's: Close writes through it but does not close it.
void TIO::SetFileHandle(int fd) {
  form_ = Form::File;
  fd_ = fd;
  handle_ = nullptr;
}

void TIO::Open() {
  std::array<std::string, kStreamCount> slots;
  if (form_ == Form::Memory) {
    if (!handle_) Fail("no memory block");
    HGLOBAL block = *handle_;
    size_t size = GlobalSize(block);
    // A null or empty block is no error: the slots start empty, and Close allocates a block when
    // the handle is null.
    if (block && size) {
      auto* data = static_cast<const unsigned char*>(GlobalLock(block));
      if (!data) Fail("the memory block is not valid");
      slots = UnpackSlots(data, size);
      GlobalUnlock(block);
    }
  } else if (form_ == Form::File) {
    const int64_t fileSize = fd_ < 0 ? -1 : kadro::platform::FileSizeOf(fd_);
    if (fileSize < 0) Fail("the file cannot be read");
    if (fileSize > kMaxFileForm) Fail("the file is too large");
    std::string bytes;
    char buf[64 * 1024];
    int64_t at = 0;
    for (;;) {
      // A read may return fewer bytes than asked, so the loop runs until one returns 0. The size
      // is tested again because the file can grow after it was measured.
      const long got = kadro::platform::ReadFileAt(fd_, buf, sizeof buf, at);
      if (got < 0) Fail("the file cannot be read");
      if (got == 0 || static_cast<int64_t>(bytes.size()) + got > kMaxFileForm) break;
      bytes.append(buf, static_cast<size_t>(got));
      at += got;
    }
    slots = UnpackSlots(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  } else {
    return;  // plain streams need no opening
  }
  for (int n = 0; n < kStreamCount; ++n) {
    // One string stream serves both directions. Its write position starts at 0, so a write
    // replaces loaded bytes from the front instead of appending.
    owned_[n] = std::make_unique<std::stringstream>(
        std::move(slots[n]), std::ios::in | std::ios::out | std::ios::binary);
    in_[n] = owned_[n].get();
    out_[n] = owned_[n].get();
  }
  open_ = true;
}

void TIO::Close() {
  // A second call does nothing, and streams attached by the caller without Open are left alone.
  if (!open_) return;
  std::array<std::string, kStreamCount> slots;
  for (int n = 0; n < kStreamCount; ++n)
    if (owned_[n]) slots[n] = owned_[n]->str();
  std::string bytes = PackSlots(slots);
  if (form_ == Form::Memory) {
    HGLOBAL block = *handle_;
    if (!block) {
      block = GlobalAlloc(GHND, bytes.size());
    } else if (GlobalSize(block) < bytes.size()) {
      // The result stays in a local variable until it is checked: when enlarging fails, the old
      // block remains valid and the caller's handle must still name it.
      block = GlobalReAlloc(block, bytes.size(), GMEM_MOVEABLE | GMEM_ZEROINIT);
    }
    if (!block) Fail("the memory block cannot be enlarged");
    *handle_ = block;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  } else if (form_ == Form::File) {
    // Writing starts at offset 0, so the file is then cut to the new size; otherwise the tail of a
    // longer old container would remain.
    if (!kadro::platform::WriteFileAt(fd_, bytes.data(), bytes.size(), 0) ||
        !kadro::platform::TruncateFile(fd_, static_cast<int64_t>(bytes.size())))
      Fail("the file cannot be written");
  }
  // Strip needs this size, since the block may be larger than the container in it.
  used_ = bytes.size();
  open_ = false;
  for (int n = 0; n < kStreamCount; ++n) {
    in_[n] = nullptr;
    out_[n] = nullptr;
    owned_[n].reset();
  }
}

// Gives back the unused end of the memory block, so it belongs after Close, which sets used_. If
// shrinking fails, the larger block stays in use with its content intact.
void TIO::Strip() {
  if (form_ != Form::Memory || !handle_ || !*handle_ || used_ == 0) return;
  if (GlobalSize(*handle_) > used_) {
    HGLOBAL block = GlobalReAlloc(*handle_, used_, GMEM_MOVEABLE);
    if (block) *handle_ = block;
  }
}
