#include "platform/framework/TGridAxis.h"

#include <gtest/gtest.h>

namespace {

TEST(TGridAxisTest, ScalesLinesWithoutNeedsAndRoundsToTheNearestPixel) {
  TGridAxis axis(7, 4);  // 1.75 pixels a unit
  axis.Require(0, 10, 0);
  axis.Solve();
  EXPECT_EQ(axis.Map(0), 0);
  EXPECT_EQ(axis.Map(10), 18);  // 17.5 rounds up
  EXPECT_EQ(axis.Map(4), 7);
}

TEST(TGridAxisTest, AControlThatNeedsMorePushesEverythingFromItsFarEdgeOn) {
  // Columns: a caption [4,40], its field [42,100], a button below spanning [4,100], a dialog of 110.
  TGridAxis axis(4, 4);  // a pixel a unit
  axis.AddLine(0);
  axis.AddLine(110);
  axis.Require(4, 40, 60);   // the caption needs 60, has 36
  axis.Require(42, 100, 50);  // the field has 58, enough
  axis.Require(4, 100, 0);
  axis.Solve();
  EXPECT_EQ(axis.Map(4), 4);
  EXPECT_EQ(axis.Map(40), 64);
  EXPECT_EQ(axis.Map(42), 66);  // the gap between caption and field stays
  EXPECT_EQ(axis.Map(100), 124);
  EXPECT_EQ(axis.Map(110), 134);  // the dialog grows with its contents
}

TEST(TGridAxisTest, NestedAndSideBySideControlsKeepTheirOrderAndEveryNeedHolds) {
  struct Need {
    int a, b, pixels;
  };
  const Need needs[] = {{0, 100, 150}, {10, 30, 40}, {30, 60, 10}, {60, 90, 80}, {10, 90, 0}, {5, 95, 200}};
  TGridAxis axis(4, 4);
  for (const Need& n : needs) axis.Require(n.a, n.b, n.pixels);
  axis.Solve();
  for (const Need& n : needs) EXPECT_GE(axis.Map(n.b) - axis.Map(n.a), n.pixels) << n.a << ".." << n.b;
  const int lines[] = {0, 5, 10, 30, 60, 90, 95, 100};
  for (size_t i = 1; i < std::size(lines); ++i) EXPECT_GT(axis.Map(lines[i]), axis.Map(lines[i - 1]));
}

}  // namespace
