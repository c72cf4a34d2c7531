/*
 * Checks the conversion between logical units of 0.01 mm and device pixels, and the copying and
 * storing of an axis record with its step, extent, offsets and multipliers. Two tables drive the
 * conversion in each direction, with exact halves in both signs; separate tests cover a scale
 * without a resolution, axes of different resolution and a zoom set beforehand. The axis records
 * then travel through memory streams and a profile file, where they must be read in the order they
 * were written.
 */
#include "services/UnitScaling.h"

#include <gtest/gtest.h>

namespace {

// One table row. The value is in 0.01 mm for ToDevice and in pixels for ToLogical; zoom is a
// percentage, so 100 leaves the size alone.
struct ScaleCase {
  int dpi;
  int zoom;
  int32_t value;
  int32_t expected;
};

class ToDeviceCases : public ::testing::TestWithParam<ScaleCase> {};
class ToLogicalCases : public ::testing::TestWithParam<ScaleCase> {};

// One dpi serves both axes here, so the X answer (true) and the Y answer (false) must agree. At
// 300 dpi, 100 units give 100 * 300 / 2540 = 11.81, hence 12 pixels.
TEST_P(ToDeviceCases, RoundsHalfAwayFromZeroBySign) {
  const ScaleCase& c = GetParam();
  const TXY scale = MakeScale(c.dpi, c.zoom);
  EXPECT_EQ(ToDevice(scale, c.value, true), c.expected);
  EXPECT_EQ(ToDevice(scale, c.value, false), c.expected);
}

// The way back divides by dpi and zoom: 12 pixels at 300 dpi are 12 * 2540 / 300 = 101.6, hence
// 102 units. A value of 100 that became 12 pixels therefore does not return as 100, and code must
// not count on a lossless round trip.
TEST_P(ToLogicalCases, RoundsHalfAwayFromZeroBySign) {
  const ScaleCase& c = GetParam();
  const TXY scale = MakeScale(c.dpi, c.zoom);
  EXPECT_EQ(ToLogical(scale, c.value, true), c.expected);
  EXPECT_EQ(ToLogical(scale, c.value, false), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ToDeviceCases,
                         ::testing::Values(ScaleCase{300, 100, 100, 12},     // 11.81 pixels
                                           ScaleCase{300, 100, -100, -12},   //
                                           ScaleCase{300, 100, 0, 0},        //
                                           ScaleCase{300, 100, 2, 0},        // 0.236
                                           ScaleCase{300, 100, -2, 0},       //
                                           ScaleCase{96, 100, 1323, 50},     // 50.003
                                           ScaleCase{96, 100, -1323, -50},   //
                                           ScaleCase{300, 200, 100, 24},     // 23.62
                                           ScaleCase{300, 50, 100, 6},       // 5.91
                                           ScaleCase{254, 100, 15, 2},       // 1.5 exactly
                                           ScaleCase{254, 100, -15, -2},     // -1.5
                                           ScaleCase{254, 100, 25, 3},       // 2.5
                                           ScaleCase{254, 100, -25, -3},     // -2.5
                                           ScaleCase{254, 100, 14, 1},       // 1.4
                                           ScaleCase{254, 100, -14, -1},     //
                                           ScaleCase{720, 100, 2540, 720},   // one inch
                                           ScaleCase{600, 100, 2000000, 472441}));

// At 254 dpi and zoom 400 one pixel is 10 / 4 = 2.5 units, so odd pixel counts land on a half: 3
// pixels are 7.5 units and become 8, -3 become -8.
INSTANTIATE_TEST_SUITE_P(Table, ToLogicalCases,
                         ::testing::Values(ScaleCase{96, 100, 50, 1323},     // 1322.92
                                           ScaleCase{96, 100, -50, -1323},   //
                                           ScaleCase{300, 100, 12, 102},     // 101.6
                                           ScaleCase{300, 100, 0, 0},        //
                                           ScaleCase{300, 200, 24, 102},     // 101.6: halved
                                           ScaleCase{254, 400, 1, 3},        // 2.5 exactly
                                           ScaleCase{254, 400, -1, -3},      // -2.5
                                           ScaleCase{254, 400, 3, 8},        // 7.5
                                           ScaleCase{254, 400, -3, -8},      //
                                           ScaleCase{254, 100, 7, 70},       //
                                           ScaleCase{720, 100, 720, 2540}));

TEST(UnitScaling, UninitialisedScaleGivesZeroOnBothAxes) {
  TXY scale;
  EXPECT_EQ(ToDevice(scale, 5000, true), 0);
  EXPECT_EQ(ToLogical(scale, 5000, false), 0);
  // Only the X scale decides: a Y scale alone is still "not initialised".
  scale.ppmY = 11.8;
  // With this Y resolution 5000 units would be about 590 pixels, so the zeros below show that the
  // Y axis is not used while X is unset.
  scale.dpiY = 300;
  EXPECT_EQ(ToDevice(scale, 5000, false), 0);
  EXPECT_EQ(ToLogical(scale, 50, false), 0);
}

TEST(UnitScaling, AxesUseTheirOwnResolution) {
  TXY scale;
  InitDeviceScale(scale, 300, 600);
  EXPECT_EQ(scale.zoom, 100);
  EXPECT_EQ(scale.dpiX, 300);
  EXPECT_EQ(scale.dpiY, 600);
  EXPECT_NEAR(scale.ppmX, 300 / 25.4, 1e-12);
  // 2540 units are one inch, so each axis must answer with its own dpi. Swapped axes would show at
  // once because Y is twice as fine as X.
  const POINT p = ToDevicePoint(scale, 2540, 2540);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 600);
  const SIZE s = ToLogicalSize(scale, 300, 600);
  EXPECT_EQ(s.cx, 2540);
  EXPECT_EQ(s.cy, 2540);
  // The corners are left, top, right, bottom. The bottom is half an inch, 1270 * 600 / 2540 = 300
  // pixels, the same count as the full inch to the right.
  const RECT r = ToDeviceRect(scale, -2540, 0, 2540, 1270);
  EXPECT_EQ(r, (RECT{-300, 0, 300, 300}));
  EXPECT_EQ(ToLogicalRect(scale, r), (RECT{-2540, 0, 2540, 1270}));
  EXPECT_EQ(ToLogicalPoint(scale, 30, 60), (POINT{254, 254}));
  EXPECT_EQ(ToDeviceSize(scale, 254, 254), (SIZE{30, 60}));
}

TEST(UnitScaling, InitKeepsTheZoom) {
  TXY scale;
  scale.zoom = 250;
  // InitDeviceScale needs nothing from a device context but GetDeviceCaps. The two answers differ
  // so that a mix-up of the X and Y index would be seen.
  struct FakeDC {
    int GetDeviceCaps(int index) const { return index == LOGPIXELSX ? 203 : 406; }
  } dc;
  InitDeviceScale(scale, dc);
  EXPECT_EQ(scale.zoom, 250);
  EXPECT_EQ(scale.dpiX, 203);
  EXPECT_EQ(scale.dpiY, 406);
}

TEST(TAxisData, CopyKeepsTheTargetAxisAndCopiesTheArrayDeeply) {
  TAxisData h(true);
  h.step = 250;
  h.extent = 5000;
  h.offset1 = 3;
  h.offset2 = -4;
  const int32_t values[] = {1, 2, 4, 8};
  h.SetArray(values, 4);
  TAxisData v(false);
  // Assignment takes everything but the axis: v was made vertical and must stay so, although h is
  // horizontal.
  v = h;
  EXPECT_FALSE(v.horizontal);
  EXPECT_EQ(v.step, 250);
  EXPECT_EQ(v.extent, 5000);
  EXPECT_EQ(v.offset1, 3);
  EXPECT_EQ(v.offset2, -4);
  EXPECT_EQ(v.count, 4);
  // Changing the source after the copy tells a deep copy from a shared array.
  h.multipliers[0] = 99;
  EXPECT_EQ(v.multipliers, (std::vector<int32_t>{1, 2, 4, 8}));

  // A null array counts as no multipliers whatever count comes with it, and the four held before
  // must go.
  v.SetArray(nullptr, 3);
  EXPECT_EQ(v.count, 0);
  EXPECT_TRUE(v.multipliers.empty());

  TAxisData fresh(false);
  EXPECT_EQ(fresh.step, 100);
  EXPECT_EQ(fresh.extent, 0);
  EXPECT_EQ(fresh.count, 0);
  // Reset does not keep the axis as assignment does: a vertical record becomes horizontal.
  fresh.Reset();
  EXPECT_TRUE(fresh.horizontal);
}

}  // namespace

#include "labelfile/TIO.h"
#include "labelfile/TProfileIO.h"
#include "tests/support/KadroFixture.h"

#include <array>
#include <sstream>

namespace {

// Each slot serves as both input and output, so what is written through io can be read back after
// Rewind. The slots are declared before io and so outlive it, which matters because io is given
// pointers to them.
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
  full.Write(s.io);
  empty.Write(s.io);
  s.io.Rewind();
  // Both targets start with the opposite axis, so the right flag can only come from the stream.
  TAxisData a(true), b(false);
  a.Read(s.io);
  b.Read(s.io);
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

// A record takes six numbered entries plus its multiplier group. With a count of 0 the group still
// holds one entry, obj7_1_1=0, so the second record starts at obj8 and the number after it is
// obj15.
TEST_F(TAxisDataStream, TextFormKeepsAPlaceholderGroupWhenThereAreNoMultipliers) {
  const std::string path = InHome("axis.lbt");
  {
    TProfileIO out(path);
    out.SetSection("OBJECT", "obj");
    TAxisData none(true);
    none.Write(out);
    TAxisData two(false);
    const int32_t values[] = {4, 8};
    two.SetArray(values, 2);
    two.Write(out);
    // A marker behind the records: reading 77 back proves that the placeholder and both
    // multipliers were consumed exactly.
    out.WriteInt(77);
  }
  EXPECT_EQ(ReadFile(path),
            "[OBJECT]\r\n"
            "obj1=100\r\nobj2=0\r\nobj3=0\r\nobj4=0\r\nobj5=1\r\nobj6=0\r\nobj7_1_1=0\r\n"
            "obj8=100\r\nobj9=0\r\nobj10=0\r\nobj11=0\r\nobj12=0\r\nobj13=2\r\nobj14_1_1=4\r\nobj14_2_1=8\r\n"
            "obj15=77\r\n\r\n");
  TProfileIO in(path);
  in.SetSection("OBJECT", "obj");
  TAxisData none(false), two(true);
  none.Read(in);
  two.Read(in);
  int after = 0;
  in.ReadInt(after);
  EXPECT_TRUE(none.horizontal);
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(two.horizontal);
  EXPECT_EQ(two.multipliers, (std::vector<int32_t>{4, 8}));
  EXPECT_EQ(after, 77);
}

// A record that ends too early must leave no half-read state: the 300 and 400 that could be read
// are dropped as well. The target and the stream both say vertical, so a horizontal result can
// only come from the reset.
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
  a.Read(s.io);
  EXPECT_EQ(a.step, 100);
  EXPECT_EQ(a.extent, 0);
  EXPECT_EQ(a.offset1, 0);
  EXPECT_TRUE(a.horizontal);
  EXPECT_EQ(a.count, 0);
  EXPECT_TRUE(a.multipliers.empty());
}

}  // namespace
