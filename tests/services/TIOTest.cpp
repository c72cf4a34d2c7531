/*
 * Checks TIO, which writes typed values to numbered streams and reads them back through attached
 * streams, global memory blocks or file handles. A type tag precedes each value, so a read can
 * convert between related types and refuse others. Values go to the current stream, number 0 until
 * SetCurrentStream picks another, and each stream keeps its own position: reads follow the write
 * order within a stream but not across streams. The memory and file forms gather the streams into
 * one container on Close, which the memory form reads back after Open.
 */
#include "services/TIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include "platform/core/GlobalMemory.h"
#include "tests/labelfile/TypedValues.h"
#include "tests/support/KadroFixture.h"

namespace {

using kadro::test::KadroTest;

using kadro::test::Hex;
using kadro::test::Unhex;

// A TIO with in-memory streams on every slot, as a compound file attaches them.
struct StreamPair {
  // Declared before io so that the streams outlive the TIO that was given pointers to them.
  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO io;
  StreamPair() {
    for (int n = 0; n < TIO::kStreamCount; ++n) {
      // Input and output share one stream per slot. A stringstream has separate read and write
      // positions, so values can be read from the start without disturbing where the next write
      // goes.
      io.AttachInStream(n, &slots[n]);
      io.AttachOutStream(n, &slots[n]);
    }
  }
};

// A reader over fixed bytes in slot 0 only.
struct Reader {
  // Must come before io, both to be filled when the constructor body attaches it and to be
  // destroyed after it.
  std::istringstream in;
  TIO io;
  explicit Reader(const std::string& bytes) : in(bytes) { io.AttachInStream(0, &in); }
};

class TIOTest : public KadroTest {};

TEST_F(TIOTest, EveryTypedPairReadsBackAsWritten) {
  StreamPair s;
  kadro::test::WriteAllTypedValues(s.io);
  s.io.Rewind();
  kadro::test::ExpectAllTypedValues(s.io);
}

TEST_F(TIOTest, BytesOnDiskAreFixedWidthLittleEndian) {
  struct Case {
    const char* name;
    std::function<void(TIO&)> write;
    const char* hex;
  };
  // The first byte is the type tag and the value follows with its lowest byte first: -2 is 06,
  // then fe ff ff ff. Text and strings carry a four-byte length, so the zero byte inside the three
  // bytes of x, 0, y survives. A long is held to 32 bits, 1 << 40 being stored as 7fffffff. Wide
  // contents count characters, not bytes: one character of two bytes has the count 1.
  const Case cases[] = {
      {"int", [](TIO& io) { io.WriteInt(-2); }, "06feffffff"},
      {"unsigned int", [](TIO& io) { io.WriteUInt(0x01020304u); }, "0704030201"},
      {"short", [](TIO& io) { io.WriteShort(-1); }, "04ffff"},
      {"unsigned short", [](TIO& io) { io.WriteUShort(0x1234); }, "053412"},
      {"long is 32 bits", [](TIO& io) { io.WriteLong(70000L); }, "0670110100"},
      {"long clamps", [](TIO& io) { io.WriteLong(1L << 40); }, "06ffffff7f"},
      {"unsigned long", [](TIO& io) { io.WriteULong(5UL); }, "0705000000"},
      {"char", [](TIO& io) { io.WriteChar('A'); }, "0241"},
      {"unsigned char", [](TIO& io) { io.WriteUChar(200); }, "03c8"},
      {"bool", [](TIO& io) { io.WriteBool(true); }, "0801"},
      {"double", [](TIO& io) { io.WriteDouble(1.0); }, "09000000000000f03f"},
      {"text", [](TIO& io) { io.WriteText("Ab"); }, "0a020000004162"},
      {"string", [](TIO& io) { io.WriteString(std::string("x\0y", 3)); }, "0a03000000780079"},
      {"raw block", [](TIO& io) { io.WriteBytes("\x01\x02", 2); }, "01020000000102"},
      {"colour", [](TIO& io) { io.WriteColor(TColor(1, 2, 3)); }, "0b01020300"},
      {"narrow contents", [](TIO& io) { io.WriteContents(TKadroContents("h")); }, "0c000100000068"},
      {"wide contents", [](TIO& io) { io.WriteContents(TKadroContents(u"\u00e9")); }, "0c0101000000e900"},
  };
  for (const Case& c : cases) {
    // A new stream and TIO for each case keep the output down to the one value under test.
    std::ostringstream out;
    TIO io;
    io.AttachOutStream(0, &out);
    c.write(io);
    EXPECT_EQ(Hex(out.str()), c.hex) << c.name;
  }
}

TEST_F(TIOTest, CrossTypeReadsThatReadersRelyOn) {
  StreamPair s;
  // The values are read back below in this order, each through another type than it was written
  // with. Adding one here needs its read at the same place.
  s.io.WriteShort(-7);
  s.io.WriteUInt(3);
  s.io.WriteText("ProgramVersion");
  s.io.WriteString("as text");
  s.io.WriteText("into contents");
  s.io.WriteUShort(65535);
  s.io.WriteInt(-1);
  s.io.Rewind();

  int i = 0;
  s.io.ReadInt(i);
  EXPECT_EQ(i, -7);
  s.io.ReadInt(i);
  EXPECT_EQ(i, 3);
  std::string str;
  s.io.ReadString(str);
  EXPECT_EQ(str, "ProgramVersion");
  char buf[32];
  s.io.ReadText(buf, sizeof buf);
  EXPECT_STREQ(buf, "as text");
  TKadroContents c;
  s.io.ReadContents(c);
  EXPECT_EQ(c.Narrow(), "into contents");
  s.io.ReadInt(i);
  EXPECT_EQ(i, 65535);  // an unsigned short widens without a sign
  unsigned long ul = 0;
  s.io.ReadULong(ul);
  EXPECT_EQ(ul, 0xFFFFFFFFul);  // a 32-bit -1, as the unsigned 32-bit long of the file
}

TEST_F(TIOTest, MismatchedTypeThrowsAndLeavesTheValue) {
  StreamPair s;
  s.io.WriteDouble(2.5);
  s.io.Rewind();
  int i = 0;
  // A refused read must not use up the value. After two refusals the double is still there and
  // reads as 2.5.
  EXPECT_THROW(s.io.ReadInt(i), TXIO);
  std::string text;
  EXPECT_THROW(s.io.ReadString(text), TXIO);
  double d = 0;
  s.io.ReadDouble(d);
  EXPECT_EQ(d, 2.5);
}

TEST_F(TIOTest, MagicReadWithCapacityTen) {
  StreamPair s;
  s.io.WriteText("KadroPowr", nullptr, true);
  s.io.WriteInt(29);
  s.io.Rewind();
  // The nine characters and the terminating zero fill the ten bytes exactly; one byte less would
  // cut the last letter.
  char magic[10];
  s.io.ReadText(magic, 10);
  EXPECT_STREQ(magic, "KadroPowr");
  int version = 0;
  s.io.ReadInt(version);
  EXPECT_EQ(version, 29);
}

TEST_F(TIOTest, TextCutToCapacityConsumesTheWholeValue) {
  struct Case {
    std::string text;
    int capacity;
    std::string expected;
  };
  // Capacity includes the terminating zero, so 4 leaves room for three bytes and 1 for none. Two
  // characters of two bytes need four, so only the first is kept and the third byte stays unused.
  const Case cases[] = {
      {"abcdef", 4, "abc"},
      {"abc", 4, "abc"},
      {"", 1, ""},
      {"x", 1, ""},
      {"\xc3\xa9\xc3\xa9", 4, "\xc3\xa9"},          // é é: the second é would be split
      {"a\xe2\x82\xac", 4, "a"},                     // a€: never half a euro sign
      {"\xf0\x9f\x98\x80z", 6, "\xf0\x9f\x98\x80z"},  // four-byte character fits
  };
  for (const Case& c : cases) {
    StreamPair s;
    s.io.WriteText(c.text.c_str());
    s.io.WriteInt(42);
    s.io.Rewind();
    // Filled with # instead of zeros so that the terminator has to come from ReadText.
    std::vector<char> buf(static_cast<size_t>(c.capacity) + 8, '#');
    s.io.ReadText(buf.data(), c.capacity);
    EXPECT_EQ(std::string(buf.data()), c.expected) << c.text << " @" << c.capacity;
    int next = 0;
    s.io.ReadInt(next);
    EXPECT_EQ(next, 42) << "the rest of the text must be consumed";
  }
}

TEST_F(TIOTest, SubStreamsKeepTheirValuesApart) {
  StreamPair s;
  s.io.WriteInt(1);
  // Redirects the following writes to stream 7 until ResetCurrentStream returns to stream 0, where
  // the next int lands right behind the first.
  s.io.SetCurrentStream(7);
  s.io.WriteBool(true);
  s.io.WriteString("name");
  s.io.ResetCurrentStream();
  s.io.WriteInt(2);
  s.io.SetCurrentStream(56);
  s.io.WriteDouble(0.5);
  s.io.ResetCurrentStream();

  // Stream 0 holds two ints of five bytes each, tag included; stream 56 holds one double of nine.
  EXPECT_EQ(s.slots[0].str().size(), 10u);
  EXPECT_EQ(Hex(s.slots[7].str()), "08010a040000006e616d65");
  EXPECT_EQ(s.slots[56].str().size(), 9u);

  // Read back in another order across streams: each stream has its own position.
  for (auto& slot : s.slots) slot.seekg(0);
  double d = 0;
  // Stream 56 was written last and is read first, which works because the order only counts within
  // one stream.
  s.io.SetCurrentStream(56);
  s.io.ReadDouble(d);
  s.io.ResetCurrentStream();
  int a = 0, b = 0;
  s.io.ReadInt(a);
  s.io.ReadInt(b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(d, 0.5);
}

TEST_F(TIOTest, MissingSubStreamKeepsTheDefaultUnderAGuard) {
  // A stock file: only stream 0 is attached. Writes elsewhere are dropped.
  std::stringstream only;
  TIO writer;
  writer.AttachOutStream(0, &only);
  writer.WriteInt(5);
  writer.SetCurrentStream(17);
  writer.WriteShort(2);  // dropped
  writer.ResetCurrentStream();
  writer.WriteInt(6);
  // A dropped write does not bring the stream into being.
  EXPECT_FALSE(writer.IsStreamPresent(17));
  EXPECT_TRUE(writer.IsStreamPresent(0));

  TIO reader;
  reader.AttachInStream(0, &only);
  int first = 0;
  reader.ReadInt(first);
  short orientation = 1;  // the default a reader keeps
  reader.SetCurrentStream(17);
  try {
    reader.ReadShort(orientation);
    ADD_FAILURE() << "a read from an unattached number must throw";
  } catch (const TXIO&) {
  }
  // Needed after the failed read as well: without it the next read would go to stream 17 again and
  // throw instead of returning 6.
  reader.ResetCurrentStream();
  int second = 0;
  reader.ReadInt(second);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(second, 6);
}

TEST_F(TIOTest, ReadPastTheEndThrowsTheFrameworkException) {
  StreamPair s;
  s.io.WriteInt(1);
  s.io.Rewind();
  // The one stored int is read first, so the next read meets the end of a stream that was valid up
  // to there.
  int v = 0;
  s.io.ReadInt(v);
  EXPECT_THROW(s.io.ReadInt(v), TXIO);
  // Callers that know only the class library's exception catch it as that.
  EXPECT_THROW(s.io.ReadInt(v), TXOwl);
  s.io.SetCurrentStream(99);  // never fails
  EXPECT_THROW(s.io.ReadInt(v), TXIO);
  s.io.WriteInt(3);  // dropped, no throw
}

TEST_F(TIOTest, RewindStartsTheCurrentStreamAgain) {
  StreamPair s;
  s.io.WriteText("NotMagic");
  s.io.Rewind();
  char magic[10];
  s.io.ReadText(magic, 10);
  EXPECT_STRNE(magic, "KadroPowr");
  // ReadText has moved past the value, so a caller that finds no magic must rewind before it reads
  // the same bytes as something else.
  s.io.Rewind();  // a file without the magic is read again from its first byte
  std::string again;
  s.io.ReadString(again);
  EXPECT_EQ(again, "NotMagic");
}

TEST_F(TIOTest, RawBlocksAndHandles) {
  StreamPair s;
  unsigned char reserved[64] = {};
  s.io.WriteBytes(reserved, 64);
  const char dib[] = "packed DIB bytes";
  s.io.WriteHugeBytes(dib, sizeof dib);
  // GHND gives a movable, zero-filled block whose bytes are reached through GlobalLock.
  HGLOBAL block = GlobalAlloc(GHND, 5);
  std::memcpy(GlobalLock(block), "HELLO", 5);
  GlobalUnlock(block);
  s.io.WriteHandle(block);
  s.io.WriteBytes("longer", 6);
  s.io.WriteInt(9);
  // Freed before anything is read back: WriteHandle has put the contents into the stream and does
  // not depend on the block any more.
  GlobalFree(block);
  s.io.Rewind();

  unsigned char back[64];
  // The stored bytes are all zero, so the buffer starts as 0xAA to show that ReadBytes filled it.
  std::memset(back, 0xAA, sizeof back);
  s.io.ReadBytes(back, 64);
  EXPECT_EQ(std::memcmp(back, reserved, 64), 0);
  char dibBack[sizeof dib];
  s.io.ReadHugeBytes(dibBack, sizeof dib);
  EXPECT_STREQ(dibBack, dib);
  HGLOBAL read = 0;
  // Allocates a new block of the stored size, five bytes here, which the caller has to free.
  s.io.ReadHandle(read);
  ASSERT_NE(read, 0u);
  EXPECT_EQ(GlobalSize(read), 5u);
  EXPECT_EQ(std::memcmp(GlobalLock(read), "HELLO", 5), 0);
  GlobalUnlock(read);
  GlobalFree(read);
  char part[3];
  s.io.ReadBytes(part, 3);  // a longer stored block is consumed whole
  int nine = 0;
  s.io.ReadInt(nine);
  EXPECT_EQ(nine, 9);

  // Two bytes are stored and four are asked for. A block shorter than the request is an error,
  // unlike the longer one above.
  Reader shortBlock(Unhex("010200000041" "42"));
  char four[4];
  EXPECT_THROW(shortBlock.io.ReadBytes(four, 4), TXIO);
}

TEST_F(TIOTest, LengthFieldsAreNotTrusted) {
  // Claims 4 GiB of text, holds 3 bytes: an error, not an allocation of the claim.
  Reader hugeText(Unhex("0affffffff616263"));
  std::string text;
  EXPECT_THROW(hugeText.io.ReadString(text), TXIO);
  // Wide contents that claim 0x7fffffff characters and hold a single one.
  Reader hugeWide(Unhex("0c01ffffff7f4100"));
  TKadroContents c;
  EXPECT_THROW(hugeWide.io.ReadContents(c), TXIO);
  Reader hugeHandle(Unhex("01ffffffff00"));
  HGLOBAL h = 0;
  EXPECT_THROW(hugeHandle.io.ReadHandle(h), TXIO);
  // The handle is untouched by the failure, so the caller has no block to free.
  EXPECT_EQ(h, 0u);
  // The byte after the tag gives the form, 00 for narrow and 01 for wide; 05 is neither and is
  // refused although a count follows.
  Reader badForm(Unhex("0c0501000000"));
  EXPECT_THROW(badForm.io.ReadContents(c), TXIO);
}

TEST_F(TIOTest, MemoryFormGrowsTheCallersBlockAndReadsBack) {
  // The clipboard's copy: a 1024-byte zero-filled block, written far beyond its size.
  HGLOBAL block = GlobalAlloc(GHND, 1024);
  HGLOBAL original = block;
  {
    TIO io;
    // TIO takes the address of the handle, not its value, because growing the block can change the
    // handle. The caller's variable must therefore stay alive while the TIO uses it, and block is
    // the handle to use afterwards.
    io.SetMemoryHandle(&block);
    io.Open();
    io.Rewind();
    io.WriteLong(-150);
    io.WriteLong(300);
    io.SetCurrentStream(7);
    io.WriteString(std::string(3000, 'n'));
    io.ResetCurrentStream();
    io.WriteInt(77);
    io.Close();
    // Called after Close, once the container is in the block, so that the block's size comes down
    // to the used size.
    io.Strip();
    EXPECT_EQ(GlobalSize(block), io.GetUsedSize());
  }
  ASSERT_NE(block, 0u);
  EXPECT_GT(GlobalSize(block), 3000u);
  (void)original;

  TIO paste;
  paste.SetMemoryHandle(&block);
  paste.Open();
  paste.Rewind();
  long x = 0, y = 0;
  paste.ReadLong(x);
  paste.ReadLong(y);
  paste.SetCurrentStream(7);
  std::string name;
  paste.ReadString(name);
  paste.ResetCurrentStream();
  int last = 0;
  paste.ReadInt(last);
  EXPECT_EQ(x, -150);
  EXPECT_EQ(y, 300);
  EXPECT_EQ(name.size(), 3000u);
  EXPECT_EQ(last, 77);
  // Nothing was written to stream 9, so it is missing from the container and a read there throws,
  // as with an unattached stream.
  paste.SetCurrentStream(9);
  unsigned char rotate = 0;
  EXPECT_THROW(paste.ReadUChar(rotate), TXIO);
  paste.Close();
  GlobalFree(block);
}

TEST_F(TIOTest, MemoryFormOnAFreshBlockHasNothingToRead) {
  // A zero-filled block does not begin with the container's fixed bytes, so Open succeeds but
  // leaves nothing to read.
  HGLOBAL block = GlobalAlloc(GHND, 512);
  TIO io;
  io.SetMemoryHandle(&block);
  io.Open();
  int v = 0;
  EXPECT_THROW(io.ReadInt(v), TXIO);
  io.Close();  // nothing written: the block keeps its size
  EXPECT_EQ(GlobalSize(block), 512u);
  GlobalFree(block);

  HGLOBAL none = 0;  // no block yet: Close allocates one
  TIO fresh;
  fresh.SetMemoryHandle(&none);
  fresh.Open();
  fresh.WriteBool(true);
  fresh.Close();
  ASSERT_NE(none, 0u);
  GlobalFree(none);
}

TEST_F(TIOTest, MemoryBlockLayoutIsTheDocumentedContainer) {
  HGLOBAL block = 0;
  TIO io;
  io.SetMemoryHandle(&block);
  io.Open();
  io.WriteBool(true);
  io.SetCurrentStream(2);
  io.WriteUChar(1);
  io.Close();
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  // Four fixed bytes come first, then the length of what follows, 14 here. Each chunk has a
  // one-byte stream number, a four-byte size and the data, 5 + 2 bytes for stream 0 and the same
  // for stream 2. Streams without data, such as 1, get no chunk.
  EXPECT_EQ(Hex(bytes), "4b44494f" "0e000000" "00" "02000000" "0801" "02" "02000000" "0301");
}

TEST_F(TIOTest, CutShortContainerKeepsWhatIsThere) {
  std::array<std::string, TIO::kStreamCount> slots;
  slots[0] = Unhex("0601000000" "0602000000");
  slots[7] = Unhex("0801");
  std::string packed = TIO::PackSlots(slots);
  // Cut inside the first chunk: the first value survives, the second does not, slot 7 is gone.
  auto cut = TIO::UnpackSlots(reinterpret_cast<const unsigned char*>(packed.data()), 8 + 5 + 6);
  // The 19 bytes cover the 8-byte header, the 5-byte chunk head and 6 of the chunk's 10 data
  // bytes: the first int in full and only the tag of the second.
  EXPECT_EQ(Hex(cut[0]), "0601000000" "06");
  EXPECT_TRUE(cut[7].empty());
  auto whole = TIO::UnpackSlots(reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
  EXPECT_EQ(whole, slots);
}

TEST_F(TIOTest, FileFormSharesTheBlockLayout) {
  std::string path = InHome("DR.DOB");
  int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    TIO io;
    // TIO gets an open descriptor, not a path, and the test closes it itself after the TIO is
    // gone.
    io.SetFileHandle(fd);
    io.Open();
    io.WriteUInt(302);
    io.SetCurrentStream(7);
    io.WriteBool(false);
    io.Close();
  }
  ::close(fd);
  // The start-up loader copies the file's bytes into a block; the block reads back the same.
  std::string bytes = ReadFile(path);
  // Far larger than the 25 bytes of the file. The length in the container's header tells where the
  // data ends, so the zeros behind it do no harm.
  HGLOBAL block = GlobalAlloc(GHND, 512);
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  TIO io;
  io.SetMemoryHandle(&block);
  io.Open();
  unsigned int kind = 0;
  io.ReadUInt(kind);
  io.SetCurrentStream(7);
  // Starts as true so that the false must have come from the file.
  bool locked = true;
  io.ReadBool(locked);
  EXPECT_EQ(kind, 302u);
  EXPECT_FALSE(locked);
  io.Close();
  GlobalFree(block);
}

TEST_F(TIOTest, TruncatedAndBitFlippedStreamsEndInErrors) {
  StreamPair s;
  kadro::test::WriteAllTypedValues(s.io);
  const std::string good = s.slots[0].str();
  // A fixed seed gives the same damaged inputs on each run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  // True when the reading ends in the stream's error; any other exception fails the test.
  auto raises = [](const std::string& bytes) {
    Reader r(bytes);
    try {
      kadro::test::ReadAllTypedValues(r.io);
    } catch (const TXIO&) {
      return true;
    }
    return false;
  };
  // Every cut loses a value, and a lost value is an error.
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_TRUE(raises(good.substr(0, cut))) << "cut at " << cut;
  // A flipped bit may only change a value; a flip in a length or a type tag must be refused, so
  // some of the rounds end in errors and none in anything else.
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bad = good;
    // One to four flips; two of them may meet on the same bit and cancel each other out, which
    // leaves the data intact.
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= static_cast<char>(1u << (rng() % 8));
    refused += raises(bad) ? 1 : 0;
  }
  EXPECT_GT(refused, 0);
  for (int round = 0; round < 500; ++round) {
    std::string bad = good;
    // The remainder is at most size() - 1, so the data is cut short before about one byte in
    // sixteen is replaced. That is why each of these rounds must fail, while the rounds above may
    // pass.
    bad.resize(rng() % good.size());
    for (char& c : bad)
      if (rng() % 16 == 0) c = static_cast<char>(rng());
    EXPECT_TRUE(raises(bad)) << "round " << round;
    // The same bytes go through the container parser, which has to return without an exception;
    // what it finds is of no interest.
    auto slots = TIO::UnpackSlots(reinterpret_cast<const unsigned char*>(bad.data()), bad.size());
    (void)slots;
  }
}

TEST(GlobalMemoryTest, UnknownHandlesAreRefused) {
  HGLOBAL made = 12345;
  EXPECT_EQ(GlobalSize(made), 0u);
  EXPECT_EQ(GlobalLock(made), nullptr);
  // GlobalFree gives the handle back on failure and 0 on success, so this result means that
  // nothing was freed.
  EXPECT_EQ(GlobalFree(made), made);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
  // Only the returned handle may be used from here on. The zero-fill flag is repeated because it
  // has to cover the four bytes added by the growth.
  HGLOBAL bigger = GlobalReAlloc(block, 8, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(bigger, 0u);
  auto* p = static_cast<unsigned char*>(GlobalLock(bigger));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0) << i;
  GlobalUnlock(bigger);
  EXPECT_EQ(GlobalFree(bigger), 0u);
  // Once freed, the handle is as unknown as the made-up one above.
  EXPECT_EQ(GlobalSize(bigger), 0u);
}

}  // namespace
