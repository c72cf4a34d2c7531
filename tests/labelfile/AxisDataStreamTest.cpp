/*
 * Round-trips axis records through two carriers: binary streams held in memory, and a text file of
 * numbered keys. Each round trip writes two records back to back, one with multipliers and one
 * without, so a reader that takes too few or too many values spoils what follows. The last test
 * feeds a record that breaks off early.
 */
#include "labelfile/AxisDataStream.h"

#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "tests/support/KadroFixture.h"

#include <array>
#include <sstream>

namespace {

// Each slot is attached for both input and output, so after Rewind a test reads back what it
// wrote.
struct MemoryStreams {
  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO io;
  MemoryStreams() {
    for (int n = 0; n < TIO::kStreamCount; ++n) {
      io.AttachInStream(n, &slots[static_cast<size_t>(n)]);
      io.AttachOutStream(n, &slots[static_cast<size_t>(n)]);
    }
  }
};

using TAxisDataStream = kadro::test::KadroTest;

TEST_F(TAxisDataStream, StreamFormRoundTripsWithAndWithoutMultipliers) {
  TAxisData full(false);
  full.step = 125;
  full.extent = 9000;
  full.offset1 = -3;
  full.offset2 = 7;
  const int32_t values[] = {1, 3, 9};
  full.SetArray(values, 3);
  TAxisData empty(true);
  empty.step = 50;

  MemoryStreams s;
  WriteAxisData(s.io, full);
  WriteAxisData(s.io, empty);
  s.io.Rewind();
  // Both targets start with the opposite orientation, so a read that skipped that field would
  // show.
  TAxisData a(true), b(false);
  ReadAxisData(s.io, a);
  ReadAxisData(s.io, b);
  EXPECT_FALSE(a.horizontal);
  EXPECT_EQ(a.step, 125);
  EXPECT_EQ(a.extent, 9000);
  EXPECT_EQ(a.offset1, -3);
  EXPECT_EQ(a.offset2, 7);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.multipliers, (std::vector<int32_t>{1, 3, 9}));
  EXPECT_TRUE(b.horizontal);
  EXPECT_EQ(b.step, 50);
  EXPECT_EQ(b.count, 0);
  EXPECT_TRUE(b.multipliers.empty());
}

TEST_F(TAxisDataStream, TextFormKeepsAPlaceholderGroupWhenThereAreNoMultipliers) {
  const std::string path = InHome("axis.lbt");
  {
    TProfileIO out(path);
    out.SetSection("OBJECT", "obj");
    TAxisData none(true);
    WriteAxisData(out, none);
    TAxisData two(false);
    const int32_t values[] = {4, 8};
    two.SetArray(values, 2);
    WriteAxisData(out, two);
    out.WriteInt(77);
  }
  // With a count of 0 (obj6) one dummy multiplier, obj7_1_1=0, is still written. The second record
  // therefore starts at obj8, and the lone 77 lands on obj15.
  EXPECT_EQ(ReadFile(path),
            "[OBJECT]\r\n"
            "obj1=100\r\nobj2=0\r\nobj3=0\r\nobj4=0\r\nobj5=1\r\nobj6=0\r\nobj7_1_1=0\r\n"
            "obj8=100\r\nobj9=0\r\nobj10=0\r\nobj11=0\r\nobj12=0\r\nobj13=2\r\nobj14_1_1=4\r\nobj14_2_1=8\r\n"
            "obj15=77\r\n\r\n");
  TProfileIO in(path);
  in.SetSection("OBJECT", "obj");
  TAxisData none(false), two(true);
  ReadAxisData(in, none);
  ReadAxisData(in, two);
  int after = 0;
  in.ReadInt(after);
  EXPECT_TRUE(none.horizontal);
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(two.horizontal);
  EXPECT_EQ(two.multipliers, (std::vector<int32_t>{4, 8}));
  EXPECT_EQ(after, 77);
}

TEST_F(TAxisDataStream, DamagedRecordReadsAsTheResetValues) {
  MemoryStreams s;
  s.io.WriteLong(300);
  s.io.WriteLong(400);
  s.io.WriteLong(1);
  s.io.WriteLong(2);
  s.io.WriteBool(false);
  s.io.WriteInt(5);  // five multipliers announced, two present
  s.io.WriteInt(1);
  s.io.WriteInt(2);
  s.io.Rewind();
  TAxisData a(false);
  a.step = 1;
  // The five leading fields are intact, yet none survives: the step is 100, neither the 300 read
  // nor the 1 set before.
  ReadAxisData(s.io, a);
  EXPECT_EQ(a.step, 100);
  EXPECT_EQ(a.extent, 0);
  EXPECT_EQ(a.offset1, 0);
  EXPECT_TRUE(a.horizontal);
  EXPECT_EQ(a.count, 0);
  EXPECT_TRUE(a.multipliers.empty());
}

}  // namespace
