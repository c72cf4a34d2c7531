/*
 * Checks the conversion between logical units of 0.01 mm and device pixels, where 2540 units make
 * one inch. Two tables drive the directions separately through MakeScale, with a resolution and a
 * zoom in percent for each row. The tests after them fill a TXY by hand or through
 * InitDeviceScale, to show which axis a value is scaled by and what an unset scale gives. The last
 * test covers TAxisData, whose assignment copies the settings and the multipliers but not the
 * direction of the axis.
 */
#include "platform/utility/DeviceScale.h"

#include <gtest/gtest.h>

namespace {

// The unit of value depends on the table: logical units going to the device, pixels coming back.
// The expected number is in the other unit.
struct ScaleCase {
  int dpi;
  int zoom;
  int32_t value;
  int32_t expected;
};

// A parameter table runs every TEST_P of its fixture, so each direction has an empty fixture of
// its own; with a shared one, the pixel rows would also be run as logical lengths.
class ToDeviceCases : public ::testing::TestWithParam<ScaleCase> {};
class ToLogicalCases : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ToDeviceCases, RoundsHalfAwayFromZeroBySign) {
  const ScaleCase& c = GetParam();
  const TXY scale = MakeScale(c.dpi, c.zoom);
  // MakeScale takes one resolution for both axes, so the result must be the same whichever axis
  // the flag picks.
  EXPECT_EQ(ToDevice(scale, c.value, true), c.expected);
  EXPECT_EQ(ToDevice(scale, c.value, false), c.expected);
}

TEST_P(ToLogicalCases, RoundsHalfAwayFromZeroBySign) {
  const ScaleCase& c = GetParam();
  const TXY scale = MakeScale(c.dpi, c.zoom);
  EXPECT_EQ(ToLogical(scale, c.value, true), c.expected);
  EXPECT_EQ(ToLogical(scale, c.value, false), c.expected);
}

// Pixels are value * dpi / 2540 * zoom / 100. At 254 dpi a pixel is exactly 10 units, which gives
// true halves: 15 is 1.5 and becomes 2, -15 becomes -2. Adding a half and rounding down would turn
// -1.5 into -1, which the negative rows catch.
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

TEST(DeviceScale, UninitialisedScaleGivesZeroOnBothAxes) {
  TXY scale;
  // Zero is also expected from ToLogical, where the scale is the divisor, so an unset scale must
  // be caught before dividing.
  EXPECT_EQ(ToDevice(scale, 5000, true), 0);
  EXPECT_EQ(ToLogical(scale, 5000, false), 0);
  // Only the X scale decides: a Y scale alone is still "not initialised".
  scale.ppmY = 11.8;
  scale.dpiY = 300;
  EXPECT_EQ(ToDevice(scale, 5000, false), 0);
  EXPECT_EQ(ToLogical(scale, 50, false), 0);
}

TEST(DeviceScale, AxesUseTheirOwnResolution) {
  TXY scale;
  InitDeviceScale(scale, 300, 600);
  EXPECT_EQ(scale.zoom, 100);
  EXPECT_EQ(scale.dpiX, 300);
  EXPECT_EQ(scale.dpiY, 600);
  EXPECT_NEAR(scale.ppmX, 300 / 25.4, 1e-12);
  // One inch each way: the same logical length gives 300 pixels across and 600 down.
  const POINT p = ToDevicePoint(scale, 2540, 2540);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 600);
  const SIZE s = ToLogicalSize(scale, 300, 600);
  EXPECT_EQ(s.cx, 2540);
  EXPECT_EQ(s.cy, 2540);
  // The arguments are edges, not a position and a size. The bottom edge, 1270 units or half an
  // inch, becomes 300 on the 600 dpi axis, while the right edge needs a full inch for the same
  // 300.
  const RECT r = ToDeviceRect(scale, -2540, 0, 2540, 1270);
  EXPECT_EQ(r, (RECT{-300, 0, 300, 300}));
  EXPECT_EQ(ToLogicalRect(scale, r), (RECT{-2540, 0, 2540, 1270}));
  EXPECT_EQ(ToLogicalPoint(scale, 30, 60), (POINT{254, 254}));
  EXPECT_EQ(ToDeviceSize(scale, 254, 254), (SIZE{30, 60}));
}

TEST(DeviceScale, InitKeepsTheZoom) {
  TXY scale;
  scale.zoom = 250;
  // InitDeviceScale accepts any type with a GetDeviceCaps, so no real device context is needed.
  // The two resolutions differ, so an axis asking for the wrong index would show.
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
  v = h;
  EXPECT_FALSE(v.horizontal);
  EXPECT_EQ(v.step, 250);
  EXPECT_EQ(v.extent, 5000);
  EXPECT_EQ(v.offset1, 3);
  EXPECT_EQ(v.offset2, -4);
  EXPECT_EQ(v.count, 4);
  // Changing the source after the assignment shows that the target holds its own values and does
  // not share the array.
  h.multipliers[0] = 99;
  EXPECT_EQ(v.multipliers, (std::vector<int32_t>{1, 2, 4, 8}));

  // A null array counts as empty whatever count comes with it, so count cannot promise multipliers
  // that do not exist.
  v.SetArray(nullptr, 3);
  EXPECT_EQ(v.count, 0);
  EXPECT_TRUE(v.multipliers.empty());

  TAxisData fresh(false);
  EXPECT_EQ(fresh.step, 100);
  EXPECT_EQ(fresh.extent, 0);
  EXPECT_EQ(fresh.count, 0);
  // Unlike assignment, Reset does change the direction: a vertical axis becomes a horizontal one.
  fresh.Reset();
  EXPECT_TRUE(fresh.horizontal);
}

}  // namespace
