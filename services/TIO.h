// The typed stream of the label file.
//
// Every part of a label (settings, variables, functions, objects, the RFID tag, the clipboard copy
// and the per-kind default blocks) is written and read through one TIO. Values are positional: a
// reader takes them in the order they were written and never looks a key up, so a reader must
// call the same typed reads, in the same order and on the same sub-streams, as the writer called
// the typed writes.
//
// Sub-streams. A TIO has 57 numbered slots (0 to 56), each with an input and an output byte
// stream. SetCurrentStream(n) directs the following values to slot n until ResetCurrentStream()
// returns to slot 0. A read from a slot without an input stream, or past the end of its stream,
// throws TXIO; a write to a slot without an output stream is dropped. Selecting a number never
// fails: a number outside 0..56 behaves as an empty slot.
//
// Byte encoding (the binary form). Each value is one tag byte followed by its payload; integers
// are little-endian and of fixed width whatever the width of the C++ type:
//
//   tag  value                                   payload
//   0x01 raw block, handle block                 u32 length n, then n bytes
//   0x02 char                                    1 byte (signed)
//   0x03 unsigned char                           1 byte
//   0x04 short                                   2 bytes (signed)
//   0x05 unsigned short                          2 bytes
//   0x06 int, long                               4 bytes (signed)
//   0x07 unsigned int, unsigned long             4 bytes
//   0x08 bool                                    1 byte, 0 or 1
//   0x09 double                                  8 bytes, IEEE-754 binary64
//   0x0A character text, string                  u32 byte length n, then n bytes of UTF-8
//   0x0B TColor                                  4 bytes, the COLORREF (0x00BBGGRR)
//   0x0C TKadroContents                          1 byte form (0 narrow, 1 wide), u32 count n,
//                                                then n UTF-8 bytes or n UTF-16LE code units
//
// A `long` is 32 bits in the file, as on the system the format comes from; a value outside that
// range is stored clamped to it. Any integer value (tags 0x02..0x08) can be read back through
// any integer read, converted to the width of the read: a short written is read back by ReadInt,
// an unsigned int count by ReadInt. A character text and a `string` share one encoding, so one
// may be read as the other, and a TKadroContents read accepts either. Any other mismatch of
// tag and read throws TXIO without consuming the value.
//
// Lengths in the stream are never trusted for allocation: text is taken in bounded pieces as the
// bytes arrive, and a length that runs past the end of the stream throws TXIO.
//
// The memory form. SetMemoryHandle(&handle) puts the TIO on a movable global memory block whose
// handle the caller keeps at that address; Open() reads the block and attaches every slot to its
// own in-memory stream, Close() writes the slots back into the block (enlarging it, and storing the
// new handle at the address, when it does not fit), Strip() shrinks the block to the bytes used.
// The block holds a small container of the slots that carry data:
//
//   "KDIO"  u32 payload length P, then P bytes of chunks: u8 slot number, u32 length n, n bytes
//
// A block that does not start with "KDIO" (a new, zero-filled block) opens with every slot empty;
// a container cut short keeps the chunks, and the part of the last chunk, that are there.
// SetFileHandle(fd) is the same container on an open file.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/WinTypes.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/TColor.h"
#include "platform/utility/TKadroContents.h"

// The exception of a stream: a read past the end, from a slot without a stream, of a value of
// another type, or a failed write. Readers that keep defaults for an optional group catch this.
class TXIO : public TXOwl {
 public:
  using TXOwl::TXOwl;
};

class TIO {
 public:
  static constexpr int kStreamCount = 57;  // sub-stream numbers 0..56

  TIO();
  virtual ~TIO();
  TIO(const TIO&) = delete;
  TIO& operator=(const TIO&) = delete;

  // --- the typed pairs, read before write. A write takes the value, then a key (ignored by the
  // binary form; null in every label-file writer).

  // Raw block of `length` bytes. A read fills exactly `length` bytes; a stored block that is
  // longer is consumed whole, one that is shorter throws.
  virtual void ReadBytes(void* data, int length);
  virtual void WriteBytes(const void* data, int length, const char* key = nullptr);
  virtual void ReadHugeBytes(void* data, long length);
  virtual void WriteHugeBytes(const void* data, long length, const char* key = nullptr);
  // A raw block of whatever length is stored, taken in bounded pieces as the bytes arrive: the
  // reads of a block whose length a stored count gives, which compare the two afterwards.
  virtual void ReadBlock(std::string& bytes);
  // A global memory block: its size and bytes. A read allocates a new movable block that the
  // caller owns (0 for an empty block).
  virtual void ReadHandle(HGLOBAL& handle);
  virtual void WriteHandle(HGLOBAL handle, const char* key = nullptr);
  // Numbers, each in its own width.
  virtual void ReadInt(int& value);
  virtual void WriteInt(int value, const char* key = nullptr);
  virtual void ReadUInt(unsigned int& value);
  virtual void WriteUInt(unsigned int value, const char* key = nullptr);
  virtual void ReadUShort(unsigned short& value);
  virtual void WriteUShort(unsigned short value, const char* key = nullptr);
  virtual void ReadShort(short& value);
  virtual void WriteShort(short value, const char* key = nullptr);
  virtual void ReadLong(long& value);
  virtual void WriteLong(long value, const char* key = nullptr);
  virtual void ReadDouble(double& value);
  virtual void WriteDouble(double value, const char* key = nullptr);
  virtual void ReadULong(unsigned long& value);
  virtual void WriteULong(unsigned long value, const char* key = nullptr);
  virtual void ReadChar(char& value);
  virtual void WriteChar(char value, const char* key = nullptr);
  virtual void ReadUChar(unsigned char& value);
  virtual void WriteUChar(unsigned char value, const char* key = nullptr);
  virtual void ReadBool(bool& value);
  virtual void WriteBool(bool value, const char* key = nullptr);
  // Character text. The read fills `buffer` with at most capacity - 1 bytes (never splitting a
  // UTF-8 character) and a terminating zero, and consumes the whole stored value. The flag of the
  // write is accepted for the callers' sake and changes nothing in the stored bytes.
  virtual void ReadText(char* buffer, int capacity);
  virtual void WriteText(const char* text, const char* key = nullptr, bool flag = true);
  virtual void ReadString(std::string& value);
  virtual void WriteString(const std::string& value, const char* key = nullptr, bool flag = true);
  // A colour, and the contents of a text object.
  virtual void ReadColor(TColor& value);
  virtual void WriteColor(const TColor& value, const char* key = nullptr);
  virtual void ReadContents(TKadroContents& value);
  virtual void WriteContents(const TKadroContents& value, const char* key = nullptr);

  // --- sub-streams
  virtual void SetCurrentStream(int n);
  virtual void ResetCurrentStream() { SetCurrentStream(0); }
  int GetCurrentStream() const { return current_; }
  // Puts a byte stream into slot n (nullptr empties it). The TIO does not own attached streams.
  void AttachInStream(int n, std::istream* in);
  void AttachOutStream(int n, std::ostream* out);
  std::istream* GetInStream(int n) const;
  std::ostream* GetOutStream(int n) const;
  // True when slot n has an input or an output stream.
  virtual bool IsStreamPresent(int n) const;
  // Runs a group of reads on slot n, then returns to slot 0. A stream exception inside the group
  // ends it and the answer is false: a record from before the group keeps the caller's defaults.
  // A slot of the binary form that still held bytes and fails inside the group is damaged (cut or
  // shrunk), not old: that is noted (see Damage()).
  template <class Reads>
  bool ReadSubStream(int n, Reads&& reads) {
    // A slot without a stream fails its first read: answer at once, without the exception.
    if (!IsStreamPresent(n)) {
      ResetCurrentStream();
      return false;
    }
    const bool held = HoldsUnreadBytes(n);
    SetCurrentStream(n);
    bool ok = true;
    try {
      reads();
    } catch (const TXIO& e) {
      ok = false;
      if (held) NoteDamage(n, e.why());
    }
    ResetCurrentStream();
    return ok;
  }
  // Whether slot n's input (binary form) has bytes not read yet; text forms answer false.
  virtual bool HoldsUnreadBytes(int n) const;
  // Names slot n in the texts of its failures (the stream's name in the file).
  void NameStream(int n, std::string name);

  // The first damage met since ClearDamage(): a value cut short, or a group of a slot that ran
  // out of bytes in its middle. Readers that keep defaults for what is missing cannot tell such a
  // stream from an older one; the file's reader asks here afterwards and refuses the file, the
  // text naming the stream. Empty when none.
  const std::string& Damage() const { return damage_; }
  void ClearDamage() { damage_.clear(); }
  // Runs a group of writes on slot n, then returns to slot 0.
  template <class Writes>
  void WriteSubStream(int n, Writes&& writes) {
    SetCurrentStream(n);
    writes();
    ResetCurrentStream();
  }
  // Seeks the current slot's input and output to their start.
  virtual void Rewind();
  // Flushes the current slot's output; throws TXIO when the stream reports a failure.
  virtual void Flush();

  // --- the memory form (see the top of this file)
  void SetMemoryHandle(HGLOBAL* handle);
  // The file form: the same container on an open file descriptor (not owned, not closed).
  void SetFileHandle(int fd);
  // Reads the block or file into the slots. Throws TXIO when the block or file cannot be read.
  void Open();
  // Writes what was written back into the block or file. Throws TXIO when it cannot.
  void Close();
  // Shrinks the block to the bytes in use (after Close).
  void Strip();
  // Bytes the last Close put into the block or file.
  size_t GetUsedSize() const { return used_; }

  // The container bytes of a set of slot contents, and the reverse (tolerant of a cut-short
  // container; anything without the "KDIO" mark gives empty slots).
  static std::string PackSlots(const std::array<std::string, kStreamCount>& slots);
  static std::array<std::string, kStreamCount> UnpackSlots(const unsigned char* data, size_t size);
  // Whether the bytes hold a whole container: the mark, and every chunk within the payload the
  // header announces (a block cut short, or with a damaged chunk length, is not).
  static bool IsCompleteContainer(const unsigned char* data, size_t size);

 protected:
  // Throws the stream exception with a text that names the slot.
  [[noreturn]] void Fail(const std::string& what) const;
  // What a ReadText puts into the caller's buffer: at most capacity - 1 bytes of the text (never
  // splitting a UTF-8 character, ending at an embedded zero) and a terminating zero.
  static void CopyToBuffer(std::string_view text, char* buffer, int capacity);
  // A new movable block holding the bytes, or 0 for none; throws TXIO when memory runs out.
  HGLOBAL NewHandle(const std::string& bytes) const;

 private:
  std::istream& In();   // the current input, or throws
  std::ostream* Out();  // the current output, or nullptr (writes dropped)
  // Integers travel through one path: a tagged value converted to and from int64.
  void WriteInteger(uint8_t tag, int64_t value);
  int64_t ReadInteger();
  void WriteLengthBlock(uint8_t tag, const void* data, size_t size);
  uint8_t PeekTag(std::istream& in);
  void ReadExact(std::istream& in, void* data, size_t size);
  void SkipExact(std::istream& in, uint64_t size);
  // Checks the tag of a length-prefixed value (else fails with `expected`) and takes its length.
  uint64_t ReadLengthHeader(std::istream& in, uint8_t tag, const char* expected);
  // Appends `length` bytes of the stream to `out`.
  void ReadPieces(std::istream& in, uint64_t length, std::string& out);
  void ReadTextInto(std::string& value);
  void ReadBlockInto(void* data, uint64_t length);

  std::array<std::istream*, kStreamCount> in_{};
  std::array<std::ostream*, kStreamCount> out_{};
  std::array<std::string, kStreamCount> names_{};
  std::string damage_;
  void NoteDamage(int n, const std::string& what);
  int current_ = 0;

  // Memory and file forms.
  enum class Form { Streams, Memory, File };
  Form form_ = Form::Streams;
  HGLOBAL* handle_ = nullptr;
  int fd_ = -1;
  std::array<std::unique_ptr<std::stringstream>, kStreamCount> owned_{};
  bool open_ = false;
  size_t used_ = 0;
};
