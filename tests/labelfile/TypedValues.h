// One value of every typed pair, with awkward contents, written and read the same way by the
// tests of all three stream forms.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "services/TIO.h"
#include "platform/core/GlobalMemory.h"

namespace kadro::test {

// Covers a zero byte, a line feed, an equals sign and two bytes above 0x7F. The second write uses
// just the first three bytes: 0, 1, 0xFF.
inline const unsigned char kRawBlock[6] = {0, 1, 0xFF, '\n', '=', 0x80};
// Starts and ends with spaces and mixes markup, quotes, a backslash, a CR LF pair, a tab and two
// UTF-8 characters. It holds no zero byte, so a C string comparison covers all of it.
inline const char kAwkwardText[] = "  <a&b> \"q\" = [x] \\ ;c\r\nline2\t\xc3\xa9\xe2\x82\xac ";

// Writes the 17 pairs in their slot order, some in sub-streams and with keys.
inline void WriteAllTypedValues(TIO& io) {
  io.WriteBytes(kRawBlock, sizeof kRawBlock);
  io.WriteHugeBytes(kRawBlock, 3L);
  HGLOBAL block = GlobalAlloc(GHND, 4);
  // GHND gives a movable block, so its bytes are reachable only between GlobalLock and
  // GlobalUnlock. The handle stays the caller's to free after the write.
  std::memcpy(GlobalLock(block), "\x01\x00\x02\x03", 4);
  GlobalUnlock(block);
  io.WriteHandle(block);
  GlobalFree(block);
  io.WriteInt(std::numeric_limits<int>::min(), "IntKey");
  io.WriteUInt(std::numeric_limits<unsigned int>::max());
  io.WriteUShort(65535);
  io.WriteShort(-32768);
  // The next three values go to sub-stream 17. A reader has to select and reset the stream at the
  // same points, or it looks for them in the wrong place.
  io.SetCurrentStream(17);
  io.WriteLong(-2147483647L - 1);
  // One third has no finite binary or decimal form, and the check compares exactly, so a form that
  // rounds its digits fails here.
  io.WriteDouble(-1.0 / 3.0);
  io.WriteULong(4294967295UL);
  io.ResetCurrentStream();
  io.WriteChar('\x01');
  io.WriteUChar(0xFE);
  io.WriteBool(true);
  io.WriteBool(false);
  io.WriteText("KadroPowr", nullptr, true);
  io.WriteText(kAwkwardText, "Key With Spaces", false);
  io.WriteText("");
  io.SetCurrentStream(41);
  io.WriteString(std::string(kAwkwardText), nullptr, true);
  io.WriteString("");
  io.WriteColor(TColor(0x12, 0x34, 0x56));
  io.ResetCurrentStream();
  io.WriteContents(TKadroContents(u"wide \u00e9\u20ac \U0001F600"));
  io.WriteContents(TKadroContents("narrow"));
  io.WriteInt(29);
}

// Reads them back in the same order without checking (for fuzzing).
inline void ReadAllTypedValues(TIO& io) {
  unsigned char raw[6];
  io.ReadBytes(raw, 6);
  io.ReadHugeBytes(raw, 3L);
  HGLOBAL h = 0;
  // Starting from 0 makes the test below free a block only if the read delivered one.
  io.ReadHandle(h);
  if (h) GlobalFree(h);
  int i;
  io.ReadInt(i);
  unsigned int u;
  io.ReadUInt(u);
  unsigned short us;
  io.ReadUShort(us);
  short s;
  io.ReadShort(s);
  io.SetCurrentStream(17);
  long l;
  io.ReadLong(l);
  double d;
  io.ReadDouble(d);
  unsigned long ul;
  io.ReadULong(ul);
  io.ResetCurrentStream();
  char c;
  io.ReadChar(c);
  unsigned char uc;
  io.ReadUChar(uc);
  bool b;
  io.ReadBool(b);
  io.ReadBool(b);
  char buf[100];
  io.ReadText(buf, 10);
  io.ReadText(buf, sizeof buf);
  io.ReadText(buf, sizeof buf);
  io.SetCurrentStream(41);
  std::string str;
  io.ReadString(str);
  io.ReadString(str);
  TColor color;
  io.ReadColor(color);
  io.ResetCurrentStream();
  TKadroContents contents;
  io.ReadContents(contents);
  io.ReadContents(contents);
  io.ReadInt(i);
}

inline void ExpectAllTypedValues(TIO& io) {
  unsigned char raw[6] = {};
  io.ReadBytes(raw, 6);
  EXPECT_EQ(std::memcmp(raw, kRawBlock, 6), 0);
  unsigned char raw3[3] = {};
  io.ReadHugeBytes(raw3, 3L);
  EXPECT_EQ(std::memcmp(raw3, kRawBlock, 3), 0);
  HGLOBAL h = 0;
  io.ReadHandle(h);
  // ASSERT leaves this function at once, so the size and content checks don't run on a null
  // handle. The calling test itself goes on.
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GlobalSize(h), 4u);
  EXPECT_EQ(std::memcmp(GlobalLock(h), "\x01\x00\x02\x03", 4), 0);
  GlobalUnlock(h);
  GlobalFree(h);
  int i = 0;
  io.ReadInt(i);
  EXPECT_EQ(i, std::numeric_limits<int>::min());
  unsigned int u = 0;
  io.ReadUInt(u);
  EXPECT_EQ(u, std::numeric_limits<unsigned int>::max());
  unsigned short us = 0;
  io.ReadUShort(us);
  EXPECT_EQ(us, 65535);
  short s = 0;
  io.ReadShort(s);
  EXPECT_EQ(s, -32768);
  io.SetCurrentStream(17);
  long l = 0;
  io.ReadLong(l);
  EXPECT_EQ(l, -2147483647L - 1);
  double d = 0;
  io.ReadDouble(d);
  EXPECT_EQ(d, -1.0 / 3.0);
  unsigned long ul = 0;
  io.ReadULong(ul);
  EXPECT_EQ(ul, 4294967295UL);
  io.ResetCurrentStream();
  char c = 0;
  io.ReadChar(c);
  EXPECT_EQ(c, '\x01');
  unsigned char uc = 0;
  io.ReadUChar(uc);
  EXPECT_EQ(uc, 0xFE);
  bool b = false;
  io.ReadBool(b);
  EXPECT_TRUE(b);
  // b is still true from the read before, so false can come only from this read. The first read
  // likewise starts from the opposite value.
  io.ReadBool(b);
  EXPECT_FALSE(b);
  char magic[10];
  // "KadroPowr" has nine characters, so with its terminator it fills the ten bytes exactly.
  io.ReadText(magic, 10);
  EXPECT_STREQ(magic, "KadroPowr");
  char buf[100];
  io.ReadText(buf, sizeof buf);
  EXPECT_STREQ(buf, kAwkwardText);
  // buf still holds the awkward text, so an empty value must be stored as a terminator and not be
  // skipped.
  io.ReadText(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  io.SetCurrentStream(41);
  std::string str;
  io.ReadString(str);
  EXPECT_EQ(str, kAwkwardText);
  io.ReadString(str);
  EXPECT_EQ(str, "");
  TColor color;
  io.ReadColor(color);
  EXPECT_EQ(color, TColor(0x12, 0x34, 0x56));
  io.ResetCurrentStream();
  TKadroContents contents;
  io.ReadContents(contents);
  EXPECT_EQ(contents.Wide(), u"wide \u00e9\u20ac \U0001F600");
  io.ReadContents(contents);
  EXPECT_EQ(contents.Narrow(), "narrow");
  // The closing number shows that the reads before it, the two contents included, took neither too
  // much nor too little.
  io.ReadInt(i);
  EXPECT_EQ(i, 29);
}

}  // namespace kadro::test
