/*
 * Draws one black-to-white gradient on a recording device context and checks both the recorded
 * call and the resulting pixels.
 */
#include "services/GradientFill.h"
#include "platform/gdi/TDC.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

class GradientFillTest : public kadro::test::KadroTest {};

TEST_F(GradientFillTest, GradientRunsFromTheTopColourToTheBottomColour) {
  TRecordingDC dc(TDeviceCaps::Screen());
  FillGradient(dc, RECT{10, 10, 50, 110}, RGB(0, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(dc.CallsNamed("GradientFill").size(), 1u);
  // The bottom edge 110 is exclusive, so the rows run from 10 to 109; row 60 lies halfway and its
  // grey should be near 128.
  const COLORREF top = dc.GetPixel(30, 10), mid = dc.GetPixel(30, 60), bottom = dc.GetPixel(30, 109);
  EXPECT_LT(GetRValue(top), 10);
  EXPECT_GT(GetRValue(bottom), 245);
  EXPECT_NEAR(GetRValue(mid), 128, 8);
  EXPECT_EQ(dc.GetPixel(30, 111), RGB(255, 255, 255));  // nothing below the rectangle
  EXPECT_NE(dc.GetPixel(9, 60), RGB(255, 255, 255));  // the gradient starts one pixel before the rectangle
  EXPECT_EQ(dc.GetPixel(8, 60), RGB(255, 255, 255));
}

}  // namespace
