// The design view's canvas, the fitting zooms and the centre that stays in the middle of the window.
#include <gtest/gtest.h>

#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "services/TDeskTop.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

class ViewExtentTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    TLabelSettings& s = label->Settings;
    // A 100 x 50 mm label on a 120 x 80 mm page, 5 mm in and down.
    s.LabelSizeX = 10000;
    s.LabelSizeY = 5000;
    s.PhysPageSizeX = s.PageSizeX = 12000;
    s.PhysPageSizeY = s.PageSizeY = 8000;
    s.LabelOffsetX = s.LabelOffsetY = 500;
    // 96 pixels per inch: 10000 logical units are 378 pixels at 100 %.
    InitDeviceScale(label->ScreenScale, 96, 96);
    // A usable area of 800 x 600 once a scroll unit is taken off.
    label->ClientSize = SIZE{801, 601};
  }
  // The logical canvas point in the middle of the window now.
  POINT Middle() const {
    const TLabel::TViewScroll s = label->ViewScroll();
    return ToLogicalPoint(label->ScreenScale, static_cast<int32_t>(label->ClientSize.cx / 2 + s.XPos * s.XUnit),
                          static_cast<int32_t>(label->ClientSize.cy / 2 + s.YPos * s.YUnit));
  }
};

TEST_F(ViewExtentTest, FittingZoomsByMode) {
  struct Case {
    const char* name;
    int mode;
    bool pageView;
    int zoom;
  };
  const Case cases[] = {
      // zx = 800 * 100 / (378 + 15) = 203, zy = 600 * 100 / (189 + 15) = 294.
      {"the label", 1, false, 203},
      // 140 x 90 mm: 529 and 340 pixels.
      {"the label in the page view", 1, true, 147},
      // 120 x 80 mm: 454 and 302 pixels.
      {"the page", 2, false, 170},
      // No objects: an extent of 0 x 0 gives 800 * 100 / 15, which the limit takes to 3000.
      {"no objects", 3, false, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label->PageView = c.pageView;
    label->SetZoomMode(c.mode);
    EXPECT_EQ(label->ZoomMode, c.mode);
    EXPECT_EQ(label->Zoom, c.zoom);
    EXPECT_EQ(label->ScreenScale.zoom, c.zoom);
  }
  // Mode 0 only takes the mode.
  label->SetZoomMode(0);
  EXPECT_EQ(label->Zoom, 3000);
  EXPECT_EQ(label->ZoomMode, 0);
}

TEST_F(ViewExtentTest, TheCentreModesPutTheLabelOrThePageInTheMiddle) {
  label->SetZoomMode(1);
  label->UpdateViewExtent(1);
  // The middle of the label on the canvas, to within a pixel.
  const POINT label1 = Middle();
  EXPECT_NEAR(label1.x, 15 * 12000 + 500 + 5000, 15);
  EXPECT_NEAR(label1.y, 15 * 8000 + 500 + 2500, 15);
  EXPECT_EQ(label->ViewCentre, (POINT{15 * 12000 + 500 + 5000, 15 * 8000 + 500 + 2500}));
  // The label's origin lies 15 pages and the offset into the canvas.
  const SIZE page = ToDeviceSize(label->ScreenScale, 12000, 8000);
  const SIZE offset = ToDeviceSize(label->ScreenScale, 500, 500);
  EXPECT_EQ(label->DrawOrigin, (POINT{15 * page.cx + offset.cx, 15 * page.cy + offset.cy}));
  const TLabel::TViewScroll s = label->ViewScroll();
  EXPECT_EQ(s.XRange, 31 * page.cx - 801);
  EXPECT_EQ(s.YRange, 31 * page.cy - 601);

  label->UpdateViewExtent(2);
  EXPECT_EQ(label->ViewCentre, (POINT{15 * 12000 + 6000, 15 * 8000 + 4000}));
  EXPECT_EQ(label->GetPageRelativeViewCentre(), (POINT{6000, 4000}));
}

TEST_F(ViewExtentTest, ModeZeroKeepsTheStoredCentreInTheMiddleAcrossAZoom) {
  label->SetZoomMode(1);
  label->UpdateViewExtent(1);
  const POINT before = Middle();
  label->StoreViewCenter();
  EXPECT_EQ(label->ViewCentre, before);
  label->Zoom = 400;
  label->ScreenScale.zoom = 400;
  label->UpdateViewExtent(0);
  const POINT after = Middle();
  EXPECT_NEAR(after.x, before.x, 10);
  EXPECT_NEAR(after.y, before.y, 10);
}

TEST_F(ViewExtentTest, AWindowLargerThanTheCanvasRaisesTheZoom) {
  // 31 pages of 10 x 10 mm at 3 % are about 44 pixels: far smaller than the window.
  label->Settings.PhysPageSizeX = label->Settings.PhysPageSizeY = 1000;
  label->Zoom = 3;
  label->ScreenScale.zoom = 3;
  label->UpdateViewExtent(0);
  const SIZE page = ToDeviceSize(label->ScreenScale, 1000, 1000);
  EXPECT_GT(31 * page.cx - 801, 0);
  EXPECT_GT(31 * page.cy - 601, 0);
  // One percent less would not have been enough.
  TXY less = label->ScreenScale;
  less.zoom -= 1;
  const SIZE smaller = ToDeviceSize(less, 1000, 1000);
  EXPECT_TRUE(31 * smaller.cx - 801 < 1 || 31 * smaller.cy - 601 < 1);
}

TEST_F(ViewExtentTest, APageChangeKeepsTheViewOrFitsWithTheDefaultZoom) {
  label->SetZoomMode(2);
  label->UpdateViewExtent(2);
  const int zoom = label->Zoom;
  const SIZE labelSize{10000, 5000}, page{12000, 8000};
  label->ApplyPageChange(labelSize, page, page);
  EXPECT_EQ(label->Zoom, zoom);
  EXPECT_EQ(label->ZoomMode, 2);

  DeskTop.DefaultZoom = 1;
  label->Settings.LabelSizeX = 8000;
  label->ApplyPageChange(labelSize, page, page);
  EXPECT_EQ(label->ZoomMode, 1);
  EXPECT_EQ(label->ViewCentre, (POINT{15 * 12000 + 500 + 4000, 15 * 8000 + 500 + 2500}));
}

}  // namespace
